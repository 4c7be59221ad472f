// What the step-1 page and the image-source dialog share to bring a picture
// in: the file dialog for picture files, the acquisition dialogs of the
// camera and the scanners (plugged in by the acquisition code; a source
// without one is shown disabled), the inbox that receives what those dialogs
// deliver, and the size limits of the settings.
#pragma once

#include <QString>
#include <functional>
#include <span>
#include <string>

#include "app/DibImage.h"
#include "app/PictureButton.h"
#include "app/layouts/ButtonTable.h"

// Acquisition sources, in the order of their radio buttons.
constexpr int kSourceCamera = 0;
constexpr int kSourceSizedScan = 1;   // the scanner through the program's size dialog
constexpr int kSourceDriverScan = 2;  // the scanner through its own dialog
constexpr int kSourceCount = 3;

// Runs a source's dialog modally with `owner` as its owner. While it runs it
// delivers its picture to the owner with a sent WM_CHILD_NOTIFY: 14 or 15 with
// lParam a global-memory handle of a packed picture (the receiver copies it and
// frees the handle), 16 with a 24-bit packed picture of the process heap that
// the receiver takes over. Returns the dialog's result (IDOK when a
// picture was delivered).
using AcquisitionDialogRunner = std::function<int(CWnd* owner)>;
void SetAcquisitionDialog(int source, AcquisitionDialogRunner runner);
bool HasAcquisitionDialog(int source);
bool HasAnyAcquisitionDialog();
// -1 when the source has no dialog.
int RunAcquisitionDialog(int source, CWnd* owner);

// The open-file dialog for pictures (BMP and JPEG); the chosen path, or an
// empty string when the user cancelled.
std::string ChoosePictureFile(CWnd* owner);
// Its filter: every extension of the files the import reads, in any case.
QString PictureFileFilter();
// Tests: the hook answers instead of the dialog; an empty hook restores it.
void SetPictureFileHookForTesting(std::function<std::string()> hook);

// The picture last delivered, owned until it is released to the card.
class CPictureInbox {
public:
    // WM_CHILD_NOTIFY of an acquisition dialog: 14 and 15 are copied (the
    // handle is freed), 16 is taken over. False for any other code.
    bool Receive(WPARAM code, LPARAM lParam);
    // Takes over a packed picture of the process heap (null empties the inbox).
    void TakeOver(PackedDib* block);
    void Free() { m_picture.Free(); }

    bool HasPicture() const { return m_picture.IsPicture24(); }
    const CDibImage& Picture() const { return m_picture; }
    // The picture for the card (a process-heap block); the inbox is empty after.
    PackedDib* Release() { return m_picture.Detach(); }

private:
    CDibImage m_picture;
};

// The settings' limits: a picture narrower or lower than the minimum shows
// error 14, wider or higher than the maximum error 13 (equal values pass).
// False without a picture, with nothing shown: there is nothing to hand on.
bool CheckPictureSize(const CDibImage& picture);
// What an acquisition dialog that ended with IDOK left in the inbox: a
// picture that did not arrive (it could not be taken or read) shows error 10;
// one that did is checked against the limits.
bool CheckAcquiredPicture(const CPictureInbox& inbox);

// A button of a table that cannot be used on this system: its normal frame
// greyed becomes a disabled frame, it is drawn with it and takes no input.
bool CreateUnavailableButton(CPictureButton& button, CWnd* owner, const ButtonSpec& buttonRow, const PackedDib* picture);

// The buttons of a table whose source radios carry the ids firstSourceId +
// source and whose acquire button is `acquireId`: a source without its dialog
// (and the acquire button, when no source has one) is created unavailable. The
// first source that can be used is checked and returned (the camera when none
// can).
int CreateSourceButtons(CWnd* owner, std::span<const ButtonSpec> table, std::span<CPictureButton> buttons,
                        const PackedDib* picture, int firstSourceId, int acquireId);
// A source radio latched: the source it stands for, the other radios released;
// -1 for an id that is no source radio.
int LatchSourceRadio(std::span<CPictureButton> buttons, int firstSourceId, int id);
