// Base of the program's modal dialogs: an empty dialog sized at run time to a
// rectangle cut from one picture file, centred on the screen, its background the
// picture. Enter and Escape do nothing; a dialog closes through its own picture
// buttons or its own code.
#pragma once

#include <functional>
#include <string>

#include "app/DibImage.h"
#include "platform/window/Dialog.h"

class QImage;

// The two dialog templates: with a caption bar and without.
constexpr int IDD_SCREEN_CAPTION = 101;
constexpr int IDD_SCREEN_NOCAPTION = 102;

class CScreenDialog : public CDialog {
public:
    // The caller builds the path (it may come from a shared buffer); it is copied here.
    CScreenDialog(int templateId, CWnd* owner, const std::string& pictureFile, const RECT& source, bool noCaption);
    ~CScreenDialog() override;

    void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* GetOwnerWnd() const { return m_owner; }
    POINT GetPosition() const { return m_position; }
    // The outer size the dialog's own formula gives: background + 4 borders
    // (+ the caption height when the no-caption flag is clear).
    SIZE GetDialogSize() const { return m_size; }
    const std::string& GetPictureFile() const { return m_pictureFile; }
    const CDibImage& GetBackground() const { return m_background; }
    // False when the picture file gave no 24-bit picture (the background stays black).
    bool BackgroundLoaded() const { return m_backgroundLoaded; }

protected:
    BOOL OnInitDialog() override;
    virtual void OnOK() { }
    virtual void OnCancel() { }
    virtual void LoadBackground();
    virtual void CreateControls() { }

    void OnPaint();
    void DrawBackground(CDC* dc);

    // Loads the whole picture file again (face and strips), as the dialogs do to
    // cut their buttons; true when it gave a picture.
    bool LoadPicture(CDibImage& picture) const;
    // Makes the source rectangle of `picture` the background (a stand-in drawn
    // when the file is missing).
    void SetBackgroundFrom(const CDibImage& picture);
    // LoadPicture; when the file gives no picture, `standIn` is drawn in its
    // place and becomes the background too, so the dialog is never blind.
    void LoadPictureOrStandIn(CDibImage& picture, const std::function<QImage()>& standIn);

    CWnd* m_owner { nullptr };       // receives PostToOwner; may be null
    POINT m_position { 0, 0 };       // where OnInitDialog placed the dialog
    SIZE m_size { 0, 0 };            // outer size from the formula above
    bool m_noCaption { false };      // the template has no caption
    CDibImage m_background;          // the source rectangle of the picture
    std::string m_pictureFile;       // at most 259 characters
    RECT m_source { 0, 0, 0, 0 };    // part of the picture file that forms the background
    SIZE m_sourceSize { 0, 0 };

private:
    bool m_backgroundLoaded { false };
};
