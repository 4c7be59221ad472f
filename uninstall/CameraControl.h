// Removal of the camera maker's control. Here the camera is reached through
// libgphoto2 inside the program, which has no control of its own; a control
// exists only when some installer put one beside our programs ("ShutterkitCt.ocx",
// a shared library with the export DllUnregisterServer) and registered its file
// under the control's class key in our registry file. This unregisters such a
// control through its own export and deletes its files; with none there, the
// warning is shown and the fixed file names are removed all the same.
#pragma once

#include <string>

class CWnd;

constexpr const char* kCameraControlKey = "CLSID\\{7D2E5A40-9B31-4C8F-A6D2-51E7F0C3B9A4}\\InprocServer32";
constexpr const char* kCameraControlFile = "ShutterkitCt.ocx";
constexpr const char* kCameraPictureControlFile = "ShutterkitCtrl.ocx";
constexpr const char* kCameraControlWarning = "Could not unregister VELIN's camera OCX control";

// `controlFolder` stands for the system folder of the original platform: the
// folder where the control's files lie (the installation folder). Only a full
// path is ever loaded: the registered file when its path is absolute, else the
// control's file in `controlFolder`, never a name looked up through the library
// search path. The registered file is deleted only after it was unregistered,
// only when it is a plain file inside `controlFolder` reached without passing a
// link; the two fixed files are deleted in `controlFolder` in any case. Always 0.
int UninstallCameraControl(CWnd* owner, const std::string& controlFolder);
