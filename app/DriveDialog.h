// The prompt for the disc: the insert-CD picture's companion, listing the
// places where the disc's content may be (mounted discs first, then other
// mounted volumes, then the installation folder). OK tries the chosen place
// with the folder part of the root kept; Cancel (labelled Quit) ends the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/PictureButton.h"
#include "app/ScreenDialog.h"

class CPlaceList;

struct DiscPlace {
    std::string path;    // ending in '/'
    std::string label;   // what the list shows
    bool optical { false };
};

// Mounted optical discs, other mounted volumes (under /media, /run/media, /mnt),
// then the installation folder.
std::vector<DiscPlace> ListDiscPlaces();
// Tests: places listed after the mounted discs (they need not be mount points).
void SetExtraDiscPlacesForTesting(std::vector<std::string> paths);

// A root as a place and the folder below it: the place is the longest listed
// place that holds the root; a root in none of them is a place of its own.
struct RootParts {
    std::string place;
    std::string folder;
};
RootParts SplitRoot(const std::string& root, const std::vector<DiscPlace>& places);

class CDriveDialog : public CScreenDialog {
public:
    explicit CDriveDialog(CWnd* owner);
    ~CDriveDialog() override;

    // The chosen place (initially the place of the configured CD-ROM root).
    const std::string& GetDrive() const { return m_drive; }
    const std::vector<DiscPlace>& Places() const { return m_places; }
    // Tests: chooses an entry as the user would (selection and close-up).
    void ChoosePlaceForTesting(int index);
    int SelectedPlace() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void OnTimer(UINT_PTR id);
    void OnButtonClicked(int id);
    void OnDriveCloseUp();

private:
    std::string m_drive;
    std::vector<DiscPlace> m_places;
    std::unique_ptr<CPlaceList> m_list;
    bool m_chosen { false };        // the user picked an entry before the preselection ran
    CPictureButton m_ok;
    CPictureButton m_cancel;
};
