// fontconfig leaks a block while it parses its configuration files; that is
// not ours to mend, so leak checking under AddressSanitizer passes over it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
