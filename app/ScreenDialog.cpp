// The dialog's client area is made exactly the size of its background: the
// window layer's frames are thicker than the four borders the size formula
// allows for, which would cut the picture's edge or leave a black band.
#include "app/ScreenDialog.h"

#include <QImage>

#include "platform/window/DCs.h"

// The template id decides whether the base dialog gets a caption, while noCaption only enters the
// reported size, so the two arguments must agree. No file is read until OnInitDialog.
CScreenDialog::CScreenDialog(int templateId, CWnd* owner, const std::string& pictureFile, const RECT& source,
                             bool noCaption)
    : CDialog(owner, templateId != IDD_SCREEN_NOCAPTION)
    , m_owner(owner)
    , m_noCaption(noCaption)
    , m_pictureFile(pictureFile.substr(0, 259))
    , m_source(source)
    , m_sourceSize { source.right - source.left, source.bottom - source.top }
{
}

CScreenDialog::~CScreenDialog()
{
    m_background.Free();
}

void CScreenDialog::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_owner)
        m_owner->PostMessage(message, wParam, lParam);
}

bool CScreenDialog::LoadPicture(CDibImage& picture) const
{
    picture.Load(m_pictureFile);
    // A file that loads with another colour depth counts as a failure as well, since the frames
    // and backgrounds are 24-bit.
    return picture.IsPicture24();
}

void CScreenDialog::LoadBackground()
{
    CDibImage loaded;
    m_backgroundLoaded = LoadPicture(loaded);
    // Allocated even when loading failed, because OnInitDialog takes the dialog's size from this
    // picture. An override has to leave it with a valid size too.
    m_background.Allocate(m_sourceSize.cx, m_sourceSize.cy, 24);
    m_background.CopyFromRect(loaded.GetPackedDib(), m_source);
}

void CScreenDialog::SetBackgroundFrom(const CDibImage& picture)
{
    m_background.Allocate(m_sourceSize.cx, m_sourceSize.cy, 24);
    m_background.CopyFromRect(picture.GetPackedDib(), m_source);
    // The size stays that of the source rectangle, so a repaint is enough and the window need not
    // be moved.
    Invalidate();
}

void CScreenDialog::LoadPictureOrStandIn(CDibImage& picture, const std::function<QImage()>& standIn)
{
    if (LoadPicture(picture))
        return;
    picture.CopyFromQImage(standIn());
    SetBackgroundFrom(picture);
}

BOOL CScreenDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadBackground();

    const int width = m_background.GetWidth();
    const int height = m_background.GetHeight();
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // A dialog without caption also sits one caption height above the centre.
    m_position.x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    // With a screen 1080 high, a picture of 600 and a caption of 23, y is 240 - 23 = 217.
    m_position.y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2 - caption;
    m_size.cx = width + 4 * GetSystemMetrics(SM_CXBORDER);
    // Only reported through GetDialogSize. With borders of 1 and a caption of 23, a picture of 600
    // gives 627; the real window height comes from the frame insets below.
    m_size.cy = height + 4 * GetSystemMetrics(SM_CYBORDER) + (m_noCaption ? 0 : caption);

    const RECT frame = FrameInsets(GetStyle());
    MoveWindow(m_position.x, m_position.y, width + frame.left + frame.right, height + frame.top + frame.bottom,
               TRUE);
    // Comes last, so that the controls find the background loaded and the dialog at its final
    // size.
    CreateControls();
    return TRUE;
}

void CScreenDialog::DrawBackground(CDC* dc)
{
    m_background.Draw(dc, 0, 0);
}

void CScreenDialog::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
}

LRESULT CScreenDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        OnPaint();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
