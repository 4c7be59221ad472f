// A scripted source manager module for the connection and scanner screen
// tests: every call is logged, every answer can be set. The test reaches the
// script through the module's own functions (the same loaded module the
// connection uses).
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/twain/Twain.h"

struct FakeManagerApi {
    void (*reset)();
    void (*answer)(unsigned dat, unsigned msg, unsigned rc, int condition);
    void (*range)(unsigned conType, double minimum, double maximum);
    void (*onEnable)(unsigned message);
    void (*picture)(const void* bytes, unsigned long size);
    void (*sources)(const char* const* names, int count);
    int (*callCount)();
    const char* (*call)(int index);

    static FakeManagerApi& Get(const std::string& folder)
    {
        static FakeManagerApi api = [&] {
            FakeManagerApi a {};
            void* m = ::dlopen((folder + kDsmFileName).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (!m)
                return a;
            a.reset = reinterpret_cast<void (*)()>(::dlsym(m, "FakeDsm_Reset"));
            a.answer = reinterpret_cast<void (*)(unsigned, unsigned, unsigned, int)>(::dlsym(m, "FakeDsm_Answer"));
            a.range = reinterpret_cast<void (*)(unsigned, double, double)>(::dlsym(m, "FakeDsm_Range"));
            a.onEnable = reinterpret_cast<void (*)(unsigned)>(::dlsym(m, "FakeDsm_OnEnable"));
            a.picture = reinterpret_cast<void (*)(const void*, unsigned long)>(::dlsym(m, "FakeDsm_Picture"));
            a.sources = reinterpret_cast<void (*)(const char* const*, int)>(::dlsym(m, "FakeDsm_Sources"));
            a.callCount = reinterpret_cast<int (*)()>(::dlsym(m, "FakeDsm_CallCount"));
            a.call = reinterpret_cast<const char* (*)(int)>(::dlsym(m, "FakeDsm_Call"));
            return a;
        }();
        return api;
    }
    bool Loaded() const { return reset && call; }
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        for (int i = 0; i < callCount(); ++i)
            calls.push_back(call(i));
        return calls;
    }
};
