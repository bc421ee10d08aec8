; Corvel's Windows installer: per user, no administrator rights, a Start-menu shortcut and an
; uninstaller that leaves the user's vault and configuration (%APPDATA%\Corvel) in place.
; makensis -DVERSION=x.y.z -DEXE=path\corvel.exe -DREADME=path\README.txt -DLICENSE=path\LICENSE.txt
;          -DNOTICES=path\THIRD-PARTY-NOTICES.txt -DDICTIONARIES=path\dictionaries
;          -DICON=path\corvel.ico -DOUTFILE=setup.exe
; A 64-bit installer for a 64-bit program (and for 64-bit-only systems).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Unicode true

!include "MUI2.nsh"
!include "FileFunc.nsh"

Name "Corvel"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Corvel"
InstallDirRegKey HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvel" "InstallLocation"
BrandingText "Corvel ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Corvel"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Corvel installer"
VIAddVersionKey "LegalCopyright" "Corvel developers, GPL-3.0-or-later"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvel"
!define UNINSTALLER "Uninstall Corvel.exe"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_LICENSEPAGE_TEXT_TOP "Corvel is free software under the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_BUTTON "&Next >"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You may use Corvel for any purpose; the licence sets the terms for sharing and changing it."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\corvel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Corvel"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Corvel"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=corvel.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  File "/oname=THIRD-PARTY-NOTICES.txt" "${NOTICES}"
  SetOutPath "$INSTDIR\dictionaries"
  File "${DICTIONARIES}\en_US.aff"
  File "${DICTIONARIES}\en_US.dic"
  File "${DICTIONARIES}\en_GB.aff"
  File "${DICTIONARIES}\en_GB.dic"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\Corvel.lnk" "$INSTDIR\corvel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Corvel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Corvel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\corvel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size Windows shows beside the entry, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; Only what the installer put here: the vault, config.json and the build folder live in
  ; %APPDATA%\Corvel and stay.
  Delete "$INSTDIR\corvel.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\dictionaries\en_US.aff"
  Delete "$INSTDIR\dictionaries\en_US.dic"
  Delete "$INSTDIR\dictionaries\en_GB.aff"
  Delete "$INSTDIR\dictionaries\en_GB.dic"
  RMDir "$INSTDIR\dictionaries"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Corvel.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
