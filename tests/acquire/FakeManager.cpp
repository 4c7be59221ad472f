// The scripted source manager (see FakeManager.h): one source, "Fake Scanner",
// that answers everything with success unless told otherwise, posts its
// transfer-ready on enabling and hands over the picture it was given.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/wintypes.h"
#include "platform/twain/GlobalMemory.h"
#include "platform/twain/SourceEvent.h"
#include "platform/twain/Twain.h"

namespace {

// Entry and the FakeDsm functions share this one object. The setters put in how to answer; Entry
// keeps the log, the place in the source list, the session number and the last condition.
struct Script {
    std::map<std::pair<unsigned, unsigned>, std::pair<unsigned, int>> answers;  // (dat, msg) -> (rc, condition)
    int condition { 0 };        // of the last scripted answer; -1: the status call fails
    // Container type handed back when a capability is read. A type other than range or one value
    // leaves the caller's container field untouched, though the call still succeeds.
    unsigned rangeType { TWON_RANGE };
    double rangeMin { 0.5 };
    double rangeMax { 2.0 };
    // Zero posts nothing, so the source stays silent after enabling.
    unsigned onEnable { MSG_XFERREADY };
    std::vector<unsigned char> picture;
    std::vector<std::string> sources { "Fake Scanner" };
    std::size_t next { 0 };
    std::vector<std::string> calls;
    // Goes up with each enabling and travels as lParam of the posted message, which ties that
    // message to its session.
    std::intptr_t session { 0 };
};

Script& S()
{
    static Script script;
    return script;
}

// Four pixels of 3 bytes make 12, already a multiple of four, so the rows need no padding. The
// tests count on the total of 64 bytes.
std::vector<unsigned char> DefaultPicture()
{
    // 4 x 2 pixels, 24 bits: 40-byte header and two rows of 12 bytes.
    std::vector<unsigned char> dib(40 + 24, 0x80);
    BITMAPINFOHEADER h {};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = 24;
    std::memcpy(dib.data(), &h, sizeof h);
    return dib;
}

// The item carries the bytes of a TW_FIX32, hence the copy instead of a numeric conversion. Whole
// 0 and Frac 32768 give 0.5.
double Fix(TW_UINT32 item)
{
    TW_FIX32 f;
    std::memcpy(&f, &item, 4);
    return f.Whole + f.Frac / 65536.0;
}

// Inverse of Fix, rounded to the nearest 1/65536 for values from zero up: 0.01 becomes 655.36, n
// is 655, so Whole is 0 and Frac 655.
TW_UINT32 Item(double v)
{
    const long n = static_cast<long>(v * 65536.0 + 0.5);
    TW_FIX32 f { static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF) };
    TW_UINT32 item;
    std::memcpy(&item, &f, 4);
    return item;
}

const char* Name(TW_UINT16 dat, TW_UINT16 msg)
{
    switch (msg) {
    case MSG_OPENDSM: return "OPENDSM";
    case MSG_CLOSEDSM: return "CLOSEDSM";
    case MSG_OPENDS: return "OPENDS";
    case MSG_CLOSEDS: return "CLOSEDS";
    case MSG_USERSELECT: return "USERSELECT";
    case MSG_GETFIRST: return "GETFIRST";
    case MSG_GETNEXT: return "GETNEXT";
    case MSG_DISABLEDS: return "DISABLEDS";
    case MSG_PROCESSEVENT: return "PROCESSEVENT";
    case MSG_ENDXFER: return "ENDXFER";
    default: break;
    }
    // MSG_GET is shared by several kinds of data, so here the kind gives the name.
    switch (dat) {
    case DAT_STATUS: return "STATUS";
    case DAT_IMAGEINFO: return "IMAGEINFO";
    case DAT_IMAGENATIVEXFER: return "NATIVEXFER";
    default: return "OTHER";
    }
}

// Works in three stages: log the call, apply a scripted answer, then play the default. A call is
// therefore logged even when it is scripted to fail. Status requests leave before the script is
// looked up; they report the stored condition instead.
TW_UINT16 Entry(TW_IDENTITY* dest, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    Script& s = S();
    char line[128];
    if (dat == DAT_STATUS) {
        s.calls.push_back(dest ? "STATUS source" : "STATUS manager");
        if (s.condition < 0)
            return TWRC_FAILURE;
        static_cast<TW_STATUS*>(data)->ConditionCode = static_cast<TW_UINT16>(s.condition);
        return TWRC_SUCCESS;
    }
    if (dat == DAT_CAPABILITY) {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        if (msg == MSG_SET) {
            // Stays zero when the container has the wrong size, so the log then shows the value 0
            // followed by "bad".
            TW_ONEVALUE one {};
            const bool valid = GlobalSize(cap->hContainer) == sizeof one;
            if (valid)
                std::memcpy(&one, GlobalLock(cap->hContainer), sizeof one), GlobalUnlock(cap->hContainer);
            if (one.ItemType == TWTY_FIX32)
                std::snprintf(line, sizeof line, "SET %04X %.4f%s", cap->Cap, Fix(one.Item), valid ? "" : " bad");
            else
                std::snprintf(line, sizeof line, "SET %04X %d%s", cap->Cap, static_cast<TW_INT16>(one.Item),
                              valid ? "" : " bad");
        } else {
            std::snprintf(line, sizeof line, "GET %04X", cap->Cap);
            if (s.rangeType == TWON_RANGE) {
                TW_RANGE range { TWTY_FIX32, Item(s.rangeMin), Item(s.rangeMax), Item(0.01), Item(1), Item(1) };
                // The container passes to the caller, who has to free it.
                cap->hContainer = GlobalAlloc(GMEM_MOVEABLE, sizeof range);
                std::memcpy(GlobalLock(cap->hContainer), &range, sizeof range);
                GlobalUnlock(cap->hContainer);
                cap->ConType = TWON_RANGE;
            } else if (s.rangeType == TWON_ONEVALUE) {
                // Holds just the minimum, for a caller that must notice it did not get a range.
                TW_ONEVALUE one { TWTY_FIX32, Item(s.rangeMin) };
                cap->hContainer = GlobalAlloc(GMEM_MOVEABLE, sizeof one);
                std::memcpy(GlobalLock(cap->hContainer), &one, sizeof one);
                GlobalUnlock(cap->hContainer);
                cap->ConType = TWON_ONEVALUE;
            }
        }
        s.calls.push_back(line);
    } else if (dat == DAT_IMAGELAYOUT) {
        const TW_FRAME& f = static_cast<TW_IMAGELAYOUT*>(data)->Frame;
        std::snprintf(line, sizeof line, "LAYOUT %.4f %.4f %.4f %.4f", f.Left.Whole + f.Left.Frac / 65536.0,
                      f.Top.Whole + f.Top.Frac / 65536.0, f.Right.Whole + f.Right.Frac / 65536.0,
                      f.Bottom.Whole + f.Bottom.Frac / 65536.0);
        s.calls.push_back(line);
    } else if (msg == MSG_ENABLEDS) {
        std::snprintf(line, sizeof line, "ENABLEDS ui=%d",
                      static_cast<int>(static_cast<TW_USERINTERFACE*>(data)->ShowUI));
        s.calls.push_back(line);
    } else if (!(dat == DAT_EVENT && static_cast<TW_EVENT*>(data)->pEvent &&
                 static_cast<TW_WINDOWMESSAGE*>(static_cast<TW_EVENT*>(data)->pEvent)->message != WM_TWAIN_SOURCE)) {
        // Window messages that are not the source's own are left out of the log; how many of them
        // pass through the loop would otherwise change the list.
        s.calls.push_back(Name(dat, msg));
    }

    auto it = s.answers.find({ dat, msg });
    if (it != s.answers.end()) {
        // Kept until another scripted answer replaces it, because the caller asks for the status
        // in a separate call.
        s.condition = it->second.second;
        // Any other code ends the call with the data not filled in. Success, and "done" for the
        // picture transfer, go on below, where the data is produced.
        if (it->second.first != TWRC_SUCCESS && !(dat == DAT_IMAGENATIVEXFER && it->second.first == TWRC_XFERDONE))
            return static_cast<TW_UINT16>(it->second.first);
    }

    switch (msg) {
    case MSG_OPENDS:
    case MSG_USERSELECT: {
        auto* id = static_cast<TW_IDENTITY*>(data);
        id->Id = 7;
        std::strcpy(id->ProductName, "Fake Scanner");
        return TWRC_SUCCESS;
    }
    case MSG_GETFIRST:
    case MSG_GETNEXT: {
        // Starting over makes a second search see the whole list again.
        if (msg == MSG_GETFIRST)
            s.next = 0;
        if (s.next >= s.sources.size())
            return TWRC_ENDOFLIST;
        auto* id = static_cast<TW_IDENTITY*>(data);
        // The zeroed field also ends a name of 32 or more characters, which strncpy would leave
        // without its terminator.
        std::memset(id, 0, sizeof *id);
        id->Id = static_cast<TW_UINT32>(10 + s.next);
        std::strncpy(id->ProductName, s.sources[s.next++].c_str(), 32);
        return TWRC_SUCCESS;
    }
    case MSG_ENABLEDS:
        // Raised before posting, so the message carries the new number.
        ++s.session;
        if (s.onEnable)
            PostTwainSourceMessage(TW_WINDOWMESSAGE { static_cast<TW_USERINTERFACE*>(data)->hParent, WM_TWAIN_SOURCE,
                                                      s.onEnable, s.session });
        return TWRC_SUCCESS;
    case MSG_PROCESSEVENT: {
        auto* event = static_cast<TW_EVENT*>(data);
        const auto* m = static_cast<const TW_WINDOWMESSAGE*>(event->pEvent);
        event->TWMessage = MSG_NULL;
        // A message left over from an earlier session has a lower number and is not taken as the
        // source's.
        if (!m || m->message != WM_TWAIN_SOURCE || m->lParam != s.session)
            return TWRC_NOTDSEVENT;
        event->TWMessage = static_cast<TW_UINT16>(m->wParam);
        return TWRC_DSEVENT;
    }
    case MSG_ENDXFER: static_cast<TW_PENDINGXFERS*>(data)->Count = 0; return TWRC_SUCCESS;
    default: break;
    }
    if (dat == DAT_IMAGEINFO) {
        auto* info = static_cast<TW_IMAGEINFO*>(data);
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(s.picture.data());
        *info = TW_IMAGEINFO {};
        // A picture shorter than its header is not read; the sizes then stay zero.
        if (s.picture.size() >= 40) {
            info->ImageWidth = h->biWidth;
            info->ImageLength = h->biHeight;
            info->BitsPerPixel = static_cast<TW_INT16>(h->biBitCount);
        }
        return TWRC_SUCCESS;
    }
    if (dat == DAT_IMAGENATIVEXFER) {
        // A fresh copy for each transfer; the caller owns the handle and the script keeps its
        // bytes.
        HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, s.picture.size());
        std::memcpy(GlobalLock(handle), s.picture.data(), s.picture.size());
        GlobalUnlock(handle);
        *static_cast<TW_HANDLE*>(data) = handle;
        return TWRC_XFERDONE;
    }
    return TWRC_SUCCESS;
}

}  // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// C linkage keeps the name plain, so that it can be looked up in the loaded module. The
// application's identity is not passed on.
FAKE_EXPORT TW_UINT16 DSM_Entry(TW_IDENTITY*, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                TW_MEMREF data)
{
    return Entry(dest, group, dat, msg, data);
}

// Must run before the first transfer, since the picture is filled in here and not by Script
// itself. The session count also returns to zero, so the next enabling is session 1.
FAKE_EXPORT void FakeDsm_Reset()
{
    S() = Script {};
    S().picture = DefaultPicture();
}

// A second answer for the same pair replaces the first and holds until the reset.
FAKE_EXPORT void FakeDsm_Answer(unsigned dat, unsigned msg, unsigned rc, int condition)
{
    S().answers[{ dat, msg }] = { rc, condition };
}

FAKE_EXPORT void FakeDsm_Range(unsigned conType, double minimum, double maximum)
{
    S().rangeType = conType;
    S().rangeMin = minimum;
    S().rangeMax = maximum;
}

FAKE_EXPORT void FakeDsm_OnEnable(unsigned message)
{
    S().onEnable = message;
}

// Copies the bytes, so the caller's buffer may go afterwards.
FAKE_EXPORT void FakeDsm_Picture(const void* bytes, unsigned long size)
{
    const auto* b = static_cast<const unsigned char*>(bytes);
    S().picture.assign(b, b + size);
}

FAKE_EXPORT void FakeDsm_Sources(const char* const* names, int count)
{
    S().sources.assign(names, names + count);
}

FAKE_EXPORT int FakeDsm_CallCount()
{
    return static_cast<int>(S().calls.size());
}

// The index must lie below FakeDsm_CallCount. The pointer holds until the log grows or is reset,
// so callers copy the text at once.
FAKE_EXPORT const char* FakeDsm_Call(int index)
{
    return S().calls[static_cast<std::size_t>(index)].c_str();
}
