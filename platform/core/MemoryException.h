// The out-of-memory exception of our class library. Code that cannot get a
// buffer it must have raises it; the window layer's message dispatch catches it
// and reports it, so one failed operation does not end the program. It is a
// std::bad_alloc, so generic handlers see it too.
#pragma once

#include <new>

class CMemoryException : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "out of memory"; }
};

[[noreturn]] inline void AfxThrowMemoryException()
{
    throw CMemoryException();
}
