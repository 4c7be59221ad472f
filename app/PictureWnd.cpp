/*
 * Creates child windows with an optional picture background and paints it. Each Create function
 * stores the owner, calls OnPreCreate, settles position, size and picture, and ends in
 * CreateChildWindow, which makes the window and then runs CreateControls and OnPostCreate. Derived
 * classes fill in these hooks and hand the messages they don't treat to WindowProc here.
 */
#include "app/PictureWnd.h"

#include "platform/window/DCs.h"

CPictureWnd::~CPictureWnd()
{
    m_picture.Free();
}

bool CPictureWnd::CreateFromFile(CWnd* owner, const std::string& picturePath)
{
    m_owner = owner;
    OnPreCreate();
    m_picture.Load(picturePath);
    m_position = POINT { 0, 0 };
    // The window takes its size from the picture, so the file has to be loaded first.
    m_size = SIZE { m_picture.GetWidth(), m_picture.GetHeight() };
    return CreateChildWindow();
}

bool CPictureWnd::CreateFromFileRect(CWnd* owner, const std::string& picturePath, POINT position,
                                     const RECT& source)
{
    m_owner = owner;
    OnPreCreate();
    m_position = position;
    m_size = SIZE { source.right - source.left, source.bottom - source.top };
    CDibImage loaded;
    loaded.Load(picturePath);
    m_picture.Allocate(m_size.cx, m_size.cy, 24);
    // The pixels go into the window's own 24-bit picture, so the loaded file can be dropped on
    // return.
    m_picture.CopyFromRect(loaded.GetPackedDib(), source);
    return CreateChildWindow();
}

bool CPictureWnd::CreateFromDibRect(CWnd* owner, const PackedDib* dib, POINT position, const RECT& source)
{
    m_owner = owner;
    // At this point the hook can use m_owner, but position, size, picture and window are not yet
    // set up.
    OnPreCreate();
    m_position = position;
    m_size = SIZE { source.right - source.left, source.bottom - source.top };
    m_picture.Allocate(m_size.cx, m_size.cy, 24);
    m_picture.CopyFromRect(dib, source);
    return CreateChildWindow();
}

bool CPictureWnd::CreateBlank(CWnd* owner, const RECT& rect)
{
    m_owner = owner;
    OnPreCreate();
    m_position = POINT { rect.left, rect.top };
    m_size = SIZE { rect.right - rect.left, rect.bottom - rect.top };
    return CreateChildWindow();
}

bool CPictureWnd::CreateChildWindow()
{
    if (!CreateEx(0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, "", WS_CHILD | WS_VISIBLE, m_position.x, m_position.y,
                  m_size.cx, m_size.cy, m_owner))
        return false;
    // Controls need an existing parent window, so this runs only after CreateEx has succeeded.
    CreateControls();
    OnPostCreate();
    // The hooks may have destroyed the window again, so the result tells whether it still exists.
    return IsWindow();
}

void CPictureWnd::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_owner)
        m_owner->PostMessage(message, wParam, lParam);
}

void CPictureWnd::DrawBackground(CDC* dc)
{
    m_picture.Draw(dc, 0, 0);
}

void CPictureWnd::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
}

LRESULT CPictureWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        OnPaint();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
