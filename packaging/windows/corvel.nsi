; Corvel's Windows installer: per user, no administrator rights, a Start-menu shortcut and an
; uninstaller that leaves the user's vault and configuration (%APPDATA%\Corvel) in place.
; makensis -DVERSION=x.y.z -DEXE=path\corvel.exe -DREADME=path\README.txt -DOUTFILE=setup.exe
; A 64-bit installer for a 64-bit program (and for 64-bit-only systems).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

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
VIAddVersionKey "LegalCopyright" "Corvel"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvel"
!define UNINSTALLER "Uninstall Corvel.exe"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Corvel"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=corvel.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  ; The spelling dictionaries corvel.exe looks for beside itself.
  SetOutPath "$INSTDIR\dictionaries"
  File "${DICTIONARIES}/en_US.aff"
  File "${DICTIONARIES}/en_US.dic"
  File "${DICTIONARIES}/en_GB.aff"
  File "${DICTIONARIES}/en_GB.dic"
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
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; Only what the installer put here: the vault, config.json and the build folder live in
  ; %APPDATA%\Corvel and stay.
  Delete "$INSTDIR\corvel.exe"
  Delete "$INSTDIR\README.txt"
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
