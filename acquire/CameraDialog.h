// The camera screen ("step1_1"): the pictures stored in the camera as
// thumbnails ten to a page with the date each was taken; the one taken is
// copied out of the camera inside the wait dialog, its progress fed by the
// camera's progress event, and sent to the owner with WM_CHILD_NOTIFY
// NOTIFY_CAMERA_PICTURE (a 24-bit packed picture of the process heap that the
// owner takes over, or null when the camera's file could not be read).
#pragma once

#include <array>
#include <ctime>

#include "acquire/CamControls.h"
#include "acquire/layouts/AcquireLayout.h"
#include "app/PictureButton.h"
#include "app/PictureWnd.h"
#include "app/ScreenDialog.h"

class CWaitDialog;

// One camera picture as the screen keeps it.
struct CameraCacheEntry {
    BYTE loaded { 0 };
    std::int32_t time { 0 };         // seconds since 1970; 0 or less: no date
    PackedDib* picture { nullptr };  // the 80 x 60 thumbnail (process heap), owned
};

// A cell of the page: the thumbnail with its date below, a red frame when selected.
class CCameraThumbnail : public CPictureWnd {
public:
    CCameraThumbnail() = default;
    ~CCameraThumbnail() override;

    // Background and digits come from the screen's picture.
    bool Create(CWnd* owner, const PackedDib* picture, int index);

    void SetEntry(const CameraCacheEntry& entry);
    void Clear();
    void Select();
    void Unselect();

    bool IsSelected() const { return m_selected != 0; }
    bool HasEntry() const { return m_hasEntry != 0; }
    int GetIndex() const { return m_index; }
    int GetYear() const { return m_year; }
    int GetMonth() const { return m_month; }
    int GetDay() const { return m_day; }
    const PackedDib* GetEntryPicture() const { return m_entryPicture; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawBackground(CDC* dc) override;

private:
    void RedrawNow();
    void DrawDigits(CDC* dc) const;

    BYTE m_selected { 0 };
    int m_year { 0 };
    int m_month { 0 };
    int m_day { 0 };
    int m_index { 0 };
    BYTE m_hasEntry { 0 };
    std::int32_t m_time { 0 };
    const PackedDib* m_entryPicture { nullptr };  // the cache's, not owned
    CDibImage m_image;                            // the thumbnail as drawn
    std::array<CDibImage, 11> m_digits;           // 0 to 9 and the separator
    const PackedDib* m_source { nullptr };        // the screen's picture, during creation
};

class CCameraDialog : public CScreenDialog {
public:
    static constexpr int kMaxPictures = 100;
    static constexpr UINT_PTR kStartTimer = 1;

    explicit CCameraDialog(CWnd* owner);
    ~CCameraDialog() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Pictures listed (at most 100) and how many older ones come before them.
    int GetPictureCount() const { return m_count; }
    int GetFirstPicture() const { return m_firstPicture; }
    int GetPageStart() const { return m_pageStart; }
    int GetSelectedCell() const { return m_selected; }
    bool IsCameraOpen() const { return m_cameraOpen != 0; }
    const CameraCacheEntry& GetCacheEntry(int index) const { return m_cache[static_cast<size_t>(index)]; }
    CCameraThumbnail& GetCell(int i) { return m_cells[static_cast<size_t>(i)]; }
    CPictureButton& GetButton(size_t index) { return m_buttons[index]; }
    CWaitDialog* GetWaitDialog() const { return m_waitDialog; }
    // Thumbnails read from the camera so far (each at most once).
    int GetThumbnailReads() const { return m_thumbnailReads; }

protected:
    void CreateControls() override;

private:
    void OnTimer(UINT_PTR id);
    void OnButtonClicked(int id);
    void OnChildNotify(WPARAM code, LPARAM index);
    void OnCameraProgress(short percent);
    void ShowPage(int start);
    void LoadThumbnail(int index);
    void ClearCells();
    void SelectCell(int index);
    void TakePicture();
    void TakeAndClose();
    int LastPageStart() const;
    static int TakePictureJob(CWnd* waitDialog, void* data);
    static std::string TemporaryPath();

    int m_pictureToTake { 0 };        // 1-based camera number for the take job
    CCamPicture m_picture;            // id 1025, "CamPic"
    CWaitDialog* m_waitDialog { nullptr };
    PackedDib* m_takenPicture { nullptr };
    int m_selected { 0 };
    int m_pageStart { 0 };
    BYTE m_cameraOpen { 0 };
    int m_count { 0 };
    int m_firstPicture { 0 };         // camera pictures before the first one listed
    CCamDevice m_device;
    std::array<CCameraThumbnail, camera_layout::kCellCount> m_cells;
    std::array<CameraCacheEntry, kMaxPictures> m_cache {};
    std::array<CPictureButton, camera_layout::kButtons.size()> m_buttons;
    CDibImage m_facePicture;          // the whole "step1_1": cells and digits are cut from it
    int m_thumbnailReads { 0 };
};

// The screen run modally for `owner`: IDOK when a picture was sent.
int RunCameraDialog(CWnd* owner);
