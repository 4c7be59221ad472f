// A loadable module without the manager's entry point.
int NotTheEntryPoint();
int NotTheEntryPoint()
{
    return 0;
}
