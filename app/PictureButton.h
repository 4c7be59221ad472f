// The program's only kind of button: a small child window showing one of two to
// four equal frames cut side by side from a strip of a picture, reporting to its
// owner with posted WM_BUTTON_ messages (wParam = id, lParam = the creator's
// value). Plain, toggle or radio; optionally drawn disabled, deaf to the mouse,
// or an invisible hot area.
#pragma once

#include <string>

#include "app/DibImage.h"
#include "app/layouts/ButtonStrip.h"
#include "platform/window/Wnd.h"

class CPictureButton : public CWnd {
public:
    CPictureButton() = default;
    ~CPictureButton() override;

    // Frames cut from `strip` of a 24-bit picture (flags give their number);
    // the window at `position` has the size of one frame.
    bool CreateFromStrip(CWnd* owner, int id, int flags, POINT position, const PackedDib* dib, const RECT& strip,
                         int value);
    bool CreateFromPicture(CWnd* owner, int id, int flags, POINT position, const PackedDib* dib, int value);
    // No frames: never drawn (the owner's picture shows through), reacts as a plain button.
    bool CreateHotArea(CWnd* owner, int id, int flags, const RECT& rect, int value);

    // Toggle and radio buttons only; no message.
    void Check();
    void Uncheck();
    // Buttons with a disabled frame only.
    void ShowEnabled();
    void ShowDisabled();
    // Deaf to presses and double clicks, or not; the look does not change.
    void AcceptInput() { m_acceptsInput = true; }
    void IgnoreInput() { m_acceptsInput = false; }

    void NotifyOwner(UINT message);
    void StartAutoRepeat(int delay, int interval);
    void StopAutoRepeat();

    int GetId() const { return m_id; }
    int GetValue() const { return m_value; }
    int GetFlags() const { return m_flags; }
    int GetFrameCount() const { return m_frameCount; }
    SIZE GetFrameSize() const { return m_frameSize; }
    bool IsOn() const { return m_on; }
    bool IsPressed() const { return m_pressed; }
    bool IsDrawnEnabled() const { return m_drawnEnabled; }
    bool AcceptsInput() const { return m_acceptsInput; }
    bool IsToggle() const { return m_flags & BTN_FLAG_TOGGLE; }
    bool IsRadio() const { return m_flags & BTN_FLAG_RADIO; }
    bool IsHotArea() const { return m_flags & BTN_FLAG_HOT_AREA; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual bool CreateButtonWindow(const RECT& rect);
    virtual void Draw(CDC* dc, bool forcePressed);

private:
    void Redraw();
    void OnLButtonDown();
    void OnLButtonUp();
    void OnMouseMove(int x, int y);
    void OnTimer(UINT_PTR id);

    CWnd* m_owner { nullptr };            // parent and receiver of the messages
    POINT m_position { 0, 0 };
    SIZE m_frameSize { 0, 0 };            // one frame = the window
    int m_id { 0 };                       // sent as wParam
    int m_value { 0 };                    // sent as lParam
    CDibImage m_pressedFrame;
    CDibImage m_normalFrame;
    CDibImage m_disabledFrame;            // only with BTN_FLAG_DISABLED_FRAME
    CDibImage m_latchedFrame;             // only with BTN_FLAG_LATCHED_FRAME
    bool m_clickSound { false };          // nothing switches it on
    bool m_pressed { false };             // drawn pressed
    bool m_autoRepeat { false };
    int m_repeatDelay { 0 };              // milliseconds, auto-repeat only
    int m_repeatInterval { 0 };
    bool m_on { false };                  // toggle or radio switched on
    bool m_acceptsInput { true };
    bool m_drawnEnabled { true };
    int m_flags { 0 };
    int m_frameCount { 2 };
    std::string m_clickSoundFile;         // played on a press while the click sound is on
};
