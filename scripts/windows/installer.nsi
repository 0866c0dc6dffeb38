; The Windows installer: the portable folder's files under Program Files, a
; Start-menu entry, and an uninstaller. The user's own files (the saved
; viewpoints, the look and the screenshots in %APPDATA%\moatlight) are never
; touched by either.
;   makensis -DVERSION=0.1.0 -DSTAGE=folder -DOUTFILE=setup.exe installer.nsi
Unicode true
; A 64-bit installer for a 64-bit program (and for a Wine without 32-bit support).
Target amd64-unicode
!include "MUI2.nsh"

Name "moatlight ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\moatlight"
InstallDirRegKey HKLM "Software\moatlight" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\moatlight"

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "moatlight"
  SetRegView 64
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\moatlight" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "moatlight"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the moatlight developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\moatlight"
  CreateShortcut "$SMPROGRAMS\moatlight\moatlight.lnk" "$INSTDIR\moatlight.exe" "" "" 0 SW_SHOWNORMAL "" "The castle, its water and its dancers"
  CreateShortcut "$SMPROGRAMS\moatlight\Uninstall moatlight.lnk" "$INSTDIR\uninstall.exe"
SectionEnd

; Only what the installer put there: a user who saved into the installed
; folder's neighbours keeps it, and %APPDATA%\moatlight stays as it is.
Section "Uninstall"
  SetRegView 64
  Delete "$INSTDIR\moatlight.exe"
  Delete "$INSTDIR\moatlight-modelinfo.exe"
  Delete "$INSTDIR\OpenAL32.dll"
  Delete "$INSTDIR\libalut.dll"
  Delete "$INSTDIR\camera.dat"
  Delete "$INSTDIR\camera.dat.generated"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  RMDir /r "$INSTDIR\licences"
  RMDir /r "$INSTDIR\Data"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  SetShellVarContext all
  Delete "$SMPROGRAMS\moatlight\moatlight.lnk"
  Delete "$SMPROGRAMS\moatlight\Uninstall moatlight.lnk"
  RMDir "$SMPROGRAMS\moatlight"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\moatlight"
SectionEnd
