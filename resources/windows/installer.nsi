; The per-user installer of Quorel, built on Linux with Debian's nsis (makensis):
;
;   makensis -DVERSION=0.1 -DDIST=build-windows/dist/Quorel -DICON=…/quorel.ico
;            -DOUT=Quorel-0.1-setup.exe [-DSIGN="command %1"] resources/windows/installer.nsi
;
; No administrator rights: everything goes under the user's own profile and registry hive.
; It installs the program's folder into %LOCALAPPDATA%\Programs\Quorel, a Start-menu shortcut,
; "Open with Quorel" for .pdf files under HKCU\Software\Classes (offered beside the other
; programs, never taking the default from them), the folder on the user's PATH (quorel-cli in a
; command prompt), and an uninstaller listed in Apps & features that removes all of that and
; keeps the preferences (%LOCALAPPDATA%\Quorel). /S installs and uninstalls silently.
; With SIGN (a command in which %1 stands for the file), the uninstaller is signed as it is
; written and the installer once it is.

; 64-bit, as the programs it installs (and Wine without its 32-bit part runs it).
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "StrFunc.nsh"
!include "WinMessages.nsh"
${StrStr}

${UnStrRep}

!ifndef VERSION
  !error "-DVERSION=… is missing"
!endif
!ifndef DIST
  !error "-DDIST=… (the program's folder) is missing"
!endif
!ifndef ICON
  !error "-DICON=… (quorel.ico) is missing"
!endif
!ifndef OUT
  !error "-DOUT=… is missing"
!endif
!ifdef SIGN
  !finalize '${SIGN}'
  !uninstfinalize '${SIGN}'
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorel"
!define PROG_ID "Quorel.PDF"

Name "Quorel"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\Quorel"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "Quorel"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Quorel installer"
VIAddVersionKey /LANG=0 "LegalCopyright" "Free software under the GNU AGPL, version 3 or later"

LoadLanguageFile "${NSISDIR}\Contrib\Language files\French.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
LicenseLangString licence ${LANG_FRENCH} "${DIST}/LICENSE"
LicenseLangString licence ${LANG_ENGLISH} "${DIST}/LICENSE"
LicenseData $(licence)

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
FunctionEnd
Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Quorel"
  SetOutPath "$INSTDIR"
  File /r "${DIST}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Quorel.lnk" "$INSTDIR\quorel.exe" "" "$INSTDIR\quorel.exe" 0

  ; "Open with": a class of its own for PDF files, listed among the .pdf's other programs; the
  ; default program of .pdf stays what it was.
  WriteRegStr HKCU "Software\Classes\${PROG_ID}" "" "PDF (Quorel)"
  WriteRegStr HKCU "Software\Classes\${PROG_ID}\DefaultIcon" "" '"$INSTDIR\quorel.exe",0'
  WriteRegStr HKCU "Software\Classes\${PROG_ID}\shell\open" "FriendlyAppName" "Quorel"
  WriteRegStr HKCU "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\quorel.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\.pdf\OpenWithProgids" "${PROG_ID}" ""
  WriteRegStr HKCU "Software\Classes\Applications\quorel.exe" "FriendlyAppName" "Quorel"
  WriteRegStr HKCU "Software\Classes\Applications\quorel.exe\SupportedTypes" ".pdf" ""
  WriteRegStr HKCU "Software\Classes\Applications\quorel.exe\shell\open\command" "" '"$INSTDIR\quorel.exe" "%1"'

  ; The command line: the folder at the end of the user's PATH, once.
  ReadRegStr $0 HKCU "Environment" "Path"
  ${StrStr} $1 ";$0;" ";$INSTDIR;"
  ${If} $1 == ""
    ${If} $0 == ""
      WriteRegExpandStr HKCU "Environment" "Path" "$INSTDIR"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" "$0;$INSTDIR"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}

  ; Apps & features.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quorel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quorel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\quorel.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Quorel.lnk"
  DeleteRegValue HKCU "Software\Classes\.pdf\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty HKCU "Software\Classes\.pdf\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\.pdf"
  DeleteRegKey HKCU "Software\Classes\${PROG_ID}"
  DeleteRegKey HKCU "Software\Classes\Applications\quorel.exe"

  ; The folder out of PATH again, wherever it stands in it.
  ReadRegStr $0 HKCU "Environment" "Path"
  ${UnStrRep} $1 ";$0;" ";$INSTDIR;" ";"
  ${UnStrRep} $1 "$1" ";;" ";"
  StrCpy $2 $1 1
  ${If} $2 == ";"
    StrCpy $1 $1 "" 1
  ${EndIf}
  StrCpy $2 $1 1 -1
  ${If} $2 == ";"
    StrCpy $1 $1 -1
  ${EndIf}
  ${If} $1 != $0
    ${If} $1 == ""
      DeleteRegValue HKCU "Environment" "Path"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" "$1"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The program's folder only: the preferences in %LOCALAPPDATA%\Quorel stay.
  RMDir /r "$INSTDIR"
SectionEnd
