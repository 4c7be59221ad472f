// The uninstaller's question: "Are you sure you want to remove this
// application?" with "Yes" and "No". "Yes" removes what the installation's list
// names and reports the result; "No", Enter on "No", Escape and the close box
// leave everything as it is. Either way the temporary copy that runs the dialog
// is removed when it ends.
#pragma once

#include <QIcon>
#include <string>

#include "platform/window/Dialog.h"
#include "uninstall/UninstallFiles.h"

class CUninstallDialog : public CDialog {
public:
    static constexpr int IDD = 102;
    static constexpr size_t kArgumentSize = 1024;  // the installed uninstaller's path, 1023 characters at most
    static constexpr const char* kCompleted = "Uninstall completed.";
    static constexpr const char* kIncomplete = "Uninstall completed.\nSome files and folders could not be removed.";

    explicit CUninstallDialog(CWnd* parent = nullptr);
    ~CUninstallDialog() override;

    // Keeps the argument without a leading and a trailing double quote and runs
    // the dialog; an argument longer than 1023 characters is refused (-1, no
    // dialog), since a cut path would name another folder.
    virtual int RunWithArgument(const char* argument);

    const char* GetArgument() const { return m_argument; }
    const QIcon& GetIcon() const { return m_icon; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The running program's file; tests name another one.
    static std::string GetModuleFileName();
    static void SetModuleFileNameForTesting(std::string path);

    // Removes the running program's file when it is the uninstaller's temporary
    // "~Un" copy, and the private folder it was put in when that is empty.
    static void RemoveTemporaryCopy();

protected:
    BOOL OnInitDialog() override;
    // "Yes" (command 2): the uninstall.
    virtual void OnCancel();
    // "No" (command 1).
    virtual void OnOK();
    void OnPaint();

private:
    void CreateControls();

    QIcon m_icon;
    char m_argument[kArgumentSize] {};
    CUninstallFiles m_files;
};
