; The Windows installer: installs for the current user only (no administrator rights), adds a Start menu
; shortcut and an uninstaller. Built by scripts/build-windows.sh with Debian's makensis:
;   makensis -DDIST=<folder with the program> -DOUTFILE=<setup.exe> -DVERSION=<x.y.z> tuvek-jamb-ai.nsi
; "/S" on the command line installs (or uninstalls) silently; "/D=<folder>" (last) chooses the folder.

; 64-bit, like the program: it runs on 64-bit Windows only.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!ifndef DIST
  !error "DIST (the folder holding TUVEK-JAMB-AI.exe and its files) is required"
!endif
!ifndef OUTFILE
  !define OUTFILE "TUVEK-JAMB-AI-Setup.exe"
!endif
!ifndef VERSION
  !define VERSION "1.0.0"
!endif

!define APP_NAME "TUVEK JAMB AI"
!define APP_EXE "TUVEK-JAMB-AI.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TUVEK-JAMB-AI"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\TUVEK JAMB AI"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "MUI2.nsh"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APP_EXE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  ; A previous version's files go first, so that no stale plug-in or QML file is left behind.
  RMDir /r "$INSTDIR\qml"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\tls"
  File /r "${DIST}\*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${APP_NAME}"
  ; The shortcut starts in the user's profile on purpose: the program finds everything from its own folder.
  SetOutPath "$PROFILE"
  CreateShortcut "$SMPROGRAMS\${APP_NAME}\${APP_NAME}.lnk" "$INSTDIR\${APP_EXE}"
  CreateShortcut "$SMPROGRAMS\${APP_NAME}\Uninstall ${APP_NAME}.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "TUVEK"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${APP_EXE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APP_NAME}\${APP_NAME}.lnk"
  Delete "$SMPROGRAMS\${APP_NAME}\Uninstall ${APP_NAME}.lnk"
  RMDir "$SMPROGRAMS\${APP_NAME}"
  ; Only the program's own files: the candidate's data (answers waiting to send, preferences) lives in the
  ; user's application data folder and stays.
  RMDir /r "$INSTDIR\qml"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\tls"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\${APP_EXE}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
