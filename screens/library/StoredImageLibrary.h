// The stored-image library ("im_m"): up to twenty pictures kept in the image
// folder, each as base + ".img" (the picture) and base + ".ims" (a 96 x 96
// thumbnail), shown ten to a page with the date they were added. Mode 0 (from
// the main menu) adds and deletes; mode 1 (from the step-1 page) also posts
// the chosen picture to the owner as NOTIFY_STORED_PICTURE.
//
// A picture is listed only once both its files are written, and two pictures
// added within the same second get different names, so deleting one never
// removes the other's files.
#pragma once

#include <array>
#include <string>

#include "app/CardSettings.h"
#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "app/ScreenDialog.h"
#include "screens/library/StoredImageLayout.h"

constexpr BYTE IMAGE_LIBRARY_MANAGE = 0;
constexpr BYTE IMAGE_LIBRARY_CHOOSE = 1;

// The thumbnail of a w x h picture: scaled by whole steps to 96 on its longer
// side (at least one pixel on the other), centred on white.
bool MakeStoredImageThumbnail(const CDibImage& picture, CDibImage& thumbnail);
// "img" + the local time as YYYYMMDDhhmmss; when the list or the folder holds
// that name already, "-2", "-3" ... is added, keeping the date at its place.
std::string NewStoredImageName(const CCardSettings& settings, const std::string& folder);
// Writes both files and lists the picture; false (nothing written, nothing
// listed) when either file cannot be written.
bool SaveStoredImage(CCardSettings& settings, const CDibImage& picture);

class CImageLibraryCell : public CPictureWnd {
public:
    bool Create(CWnd* owner, int index, const PackedDib* picture);
    // The thumbnail file of the image folder; false, the cell empty, when it does not load.
    bool Load(const std::string& name);
    void Clear();
    void SetHighlighted(bool on);

    bool HoldsPicture() const { return m_holdsPicture; }
    bool IsHighlighted() const { return m_highlighted; }
    int GetYear() const { return m_year; }
    int GetMonth() const { return m_month; }
    int GetDay() const { return m_day; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void SetDateFrom(const std::string& name);

    int m_year { 0 };
    int m_month { 0 };
    int m_day { 0 };
    bool m_holdsPicture { false };
    bool m_highlighted { false };
    int m_index { 0 };
    std::array<CDibImage, 11> m_digits;  // 0 to 9, then the separator
    CDibImage m_thumbnail;
};

class CImageLibraryDialog : public CScreenDialog {
public:
    CImageLibraryDialog(CWnd* owner, BYTE mode);
    ~CImageLibraryDialog() override;

    int GetCount() const { return m_count; }
    int GetFirst() const { return m_first; }
    int GetSelectedCell() const { return m_selected; }
    BYTE GetMode() const { return m_mode; }
    CImageLibraryCell& GetCell(int i) { return m_cells[static_cast<size_t>(i)]; }
    CPictureButton& GetButton(int tableIndex) { return m_buttons[static_cast<size_t>(tableIndex)]; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnTimer(UINT_PTR id);
    void OnButtonClicked(int id);
    void OnCellClick(WPARAM code, int cell);
    void ShowPage();
    void Highlight(bool on);
    void SelectLastImage();
    void TurnPage(int step);
    void AddImage();
    void DeleteImage();
    void UseImage();
    void UpdateUseButton();

    int m_count { 0 };
    int m_first { 0 };       // a multiple of ten
    BYTE m_mode;
    int m_selected { 0 };    // cell 0 to 9
    std::array<CImageLibraryCell, stored_image_layout::kCellsPerPage> m_cells;
    std::array<CPictureButton, stored_image_layout::kButtons.size()> m_buttons;
};
