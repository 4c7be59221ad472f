// Base of the screens' child windows (screens, pages, cells, panes): a child
// window whose background is a picture drawn at (0, 0). It tells its owner
// about events by posted messages and leaves its controls to CreateControls.
#pragma once

#include <string>

#include "app/DibImage.h"
#include "platform/window/Wnd.h"

class CPictureWnd : public CWnd {
public:
    CPictureWnd() = default;
    ~CPictureWnd() override;

    // The whole picture file as background, at (0, 0), in the picture's size.
    bool CreateFromFile(CWnd* owner, const std::string& picturePath);
    // `source` of the picture file as background, at `position`.
    bool CreateFromFileRect(CWnd* owner, const std::string& picturePath, POINT position, const RECT& source);
    // The same from a picture in memory; the block stays the caller's.
    bool CreateFromDibRect(CWnd* owner, const PackedDib* dib, POINT position, const RECT& source);
    // No picture; the window covers `rect`.
    bool CreateBlank(CWnd* owner, const RECT& rect);

    void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);

    CWnd* GetOwnerWnd() const { return m_owner; }
    POINT GetPosition() const { return m_position; }
    SIZE GetSize() const { return m_size; }
    CDibImage& GetPicture() { return m_picture; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void OnPreCreate() { }
    virtual void CreateControls() { }
    virtual void OnPostCreate() { }
    virtual void DrawBackground(CDC* dc);

    // Registers the class (double clicks, redraw styles, arrow cursor) and creates
    // the visible child, then CreateControls and OnPostCreate.
    bool CreateChildWindow();

    CWnd* m_owner { nullptr };       // parent and receiver of PostToOwner; may be null
    POINT m_position { 0, 0 };       // in the parent's client area
    SIZE m_size { 0, 0 };
    CDibImage m_picture;             // background, possibly empty

    void OnPaint();
};
