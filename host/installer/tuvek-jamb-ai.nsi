; The Windows installer: installs for the current user only (no administrator rights), adds a Start menu
; shortcut and an uninstaller. Built by scripts/build-windows.sh with Debian's makensis:
;   makensis -DDIST=<folder with the program> -DOUTFILE=<setup.exe> -DVERSION=<x.y.z> -DICON=<.ico> tuvek-jamb-ai.nsi
; "/S" on the command line installs (or uninstalls) silently; "/D=<folder>" (last) chooses the folder.
;
; On a shared PC: while the program runs, neither the installer nor the uninstaller replaces or removes a
; file; they ask for it to be closed first (silently: they stop with exit code 2). Installing over an older
; version keeps the candidate's data and sign-in, which live outside the program's folder. The uninstaller
; keeps them too unless asked: two options, unticked by default, remove the saved sign-ins (candidate and
; marketer, from the Windows Credential Manager) and the app's data on this computer. Silently:
;   Uninstall.exe /S [/RemoveSignIns] [/RemoveData]

; 64-bit, like the program: it runs on 64-bit Windows only.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Unicode true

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
; The program holds this mutex while it runs (host/win/HostWin32.h, kRunningMarkerName).
!define RUNNING_MARKER "Local\TUVEK-JAMB-AI-running"
; The app's data (QStandardPaths with organisation "TUVEK" and application "TUVEK JAMB AI"): preferences
; and answers waiting to be sent in the roaming folder, saved question pictures in the local one.
!define DATA_FOLDER "TUVEK\TUVEK JAMB AI"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\TUVEK JAMB AI"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APP_EXE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "The program is always removed. Tick what else to remove from this computer."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Waits until the program is closed: while its mutex exists, asks the user to close it (Retry) or to stop
; (Cancel). Silently there is no one to ask: it stops at once, and the exit code is 2.
!macro WAIT_FOR_PROGRAM_CLOSED un
Function ${un}waitForProgramClosed
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MARKER}") p .r0'
    ${If} $0 P= 0
      Return
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${APP_NAME} is open. Close it first (answers already given are kept), then choose Retry." \
      /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_PROGRAM_CLOSED ""
!insertmacro WAIT_FOR_PROGRAM_CLOSED "un."

Function .onInit
  SetShellVarContext current
  Call waitForProgramClosed
FunctionEnd

Section "Install"
  ; Asked again here: the program may have been started while the pages were shown.
  Call waitForProgramClosed
  SetOutPath "$INSTDIR"
  ; A previous version's files go first, so that no stale plug-in or QML file is left behind. The
  ; candidate's data and sign-in are not in this folder and stay as they are.
  RMDir /r "$INSTDIR\qml"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\tls"
  RMDir /r "$INSTDIR\imageformats"
  File /r "${DIST}\*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${APP_NAME}"
  ; The shortcut starts in the user's profile on purpose: the program finds everything from its own folder.
  SetOutPath "$PROFILE"
  CreateShortcut "$SMPROGRAMS\${APP_NAME}\${APP_NAME}.lnk" "$INSTDIR\${APP_EXE}" "" "$INSTDIR\${APP_EXE}" 0
  CreateShortcut "$SMPROGRAMS\${APP_NAME}\Uninstall ${APP_NAME}.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "TUVEK"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${APP_EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.The program" SecUnProgram
  SectionIn RO
  Call un.waitForProgramClosed
  Delete "$SMPROGRAMS\${APP_NAME}\${APP_NAME}.lnk"
  Delete "$SMPROGRAMS\${APP_NAME}\Uninstall ${APP_NAME}.lnk"
  RMDir "$SMPROGRAMS\${APP_NAME}"
  RMDir /r "$INSTDIR\qml"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\tls"
  RMDir /r "$INSTDIR\imageformats"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\${APP_EXE}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; The program keeps each sign-in in the Windows Credential Manager as a generic credential named by its
; key, written by QtKeychain (which marks it with the comment "QtKeychain"). Only such credentials are
; removed, so a credential of the same name that another program wrote stays.
!macro REMOVE_SIGN_IN name
  Push "${name}"
  Call un.removeCredential
!macroend

Function un.removeCredential
  Exch $1
  Push $0
  Push $2
  Push $3
  System::Call 'advapi32::CredReadW(w r1, i 1, i 0, *p .r0) i .r3'
  ${If} $3 <> 0
    ; CREDENTIALW: Flags, Type (4 bytes each), TargetName, Comment (pointers)
    System::Call '*$0(i, i, p, p .r2)'
    ${If} $2 P<> 0
      System::Call 'kernel32::lstrcmpW(p r2, w "QtKeychain") i .r3'
      ${If} $3 = 0
        System::Call 'advapi32::CredDeleteW(w r1, i 1, i 0)'
      ${EndIf}
    ${EndIf}
    System::Call 'advapi32::CredFree(p r0)'
  ${EndIf}
  Pop $3
  Pop $2
  Pop $0
  Pop $1
FunctionEnd

Section /o "un.Saved sign-ins (candidate and marketer)" SecUnSignIns
  !insertmacro REMOVE_SIGN_IN "access_token"
  !insertmacro REMOVE_SIGN_IN "refresh_token"
  !insertmacro REMOVE_SIGN_IN "user_json"
  !insertmacro REMOVE_SIGN_IN "marketer_access_token"
  !insertmacro REMOVE_SIGN_IN "marketer_refresh_token"
SectionEnd

Section /o "un.The app's data on this computer" SecUnData
  RMDir /r "$APPDATA\${DATA_FOLDER}"
  RMDir "$APPDATA\TUVEK"
  RMDir /r "$LOCALAPPDATA\${DATA_FOLDER}"
  RMDir "$LOCALAPPDATA\TUVEK"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} "The program, its shortcuts and its entry in Apps."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnSignIns} \
    "Signs the candidate and the marketer out on this computer: the saved sign-ins are deleted."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnData} \
    "Settings, saved question pictures and answers not yet sent to the service. Answers not yet sent are lost."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
  SetShellVarContext current
  Call un.waitForProgramClosed
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/RemoveSignIns" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecUnSignIns} ${SF_SELECTED}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/RemoveData" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecUnData} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
