; The Windows installer of lightning-risk: one 64-bit setup program that
; puts the programs in Program Files for every user of the machine, and an
; uninstaller, registered in Add/Remove Programs, that takes away all of it.
;
; Made by packaging/windows/make-installer, which passes what changes from
; build to build as defines:
;   VERSION  the project's version, e.g. 1.0.0
;   CLI      the built lightning-risk-cli.exe
;   WINDOW   the built lightning-risk.exe, when the build has the window
;   ICON     the program's .ico
;   OUTFILE  the setup program to write
;
; Silent use: setup.exe /S [/ADDTOPATH] [/D=C:\Some Folder] and
; uninstall.exe /S. /ADDTOPATH ticks "command line on PATH" (off unless
; asked, interactive or not).

Unicode true
Target amd64-unicode
ManifestSupportedOS all
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!macro RequireDefine name
  !ifndef ${name}
    !error "${name} is not defined: packaging/windows/make-installer makes the installer"
  !endif
!macroend
!insertmacro RequireDefine VERSION
!insertmacro RequireDefine CLI
!insertmacro RequireDefine ICON
!insertmacro RequireDefine OUTFILE

!define PRODUCT "lightning-risk"
!define PUBLISHER "lightning-risk maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define PROGID "lightning-risk.assessment"
; Explorer's notice that file associations changed (SHCNE_ASSOCCHANGED).
!define SHCNE_ASSOCCHANGED 0x08000000

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "StrFunc.nsh"
${StrLoc}
${UnStrLoc}

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; A second install goes where the first one is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "lightning-risk" SecPrograms
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=lightning-risk-cli.exe" "${CLI}"
!ifdef WINDOW
  File "/oname=lightning-risk.exe" "${WINDOW}"
  ; The Start menu names the window, the program people start by hand.
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\lightning-risk.exe" "" "$INSTDIR\lightning-risk.exe" 0
  ; A double click on an assessment file opens it in the window.
  WriteRegStr HKLM "Software\Classes\.lrisk" "" "${PROGID}"
  WriteRegStr HKLM "Software\Classes\.lrisk" "Content Type" "application/x-lightning-risk"
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Lightning risk assessment"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\lightning-risk.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\lightning-risk.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
  !define DISPLAY_ICON "$INSTDIR\lightning-risk.exe,0"
!else
  !define DISPLAY_ICON "$INSTDIR\lightning-risk-cli.exe,0"
!endif

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${DISPLAY_ICON}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Add to PATH" SecPath
  Call AddToPath
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPrograms} "The command line lightning-risk-cli, and the window when this installer has it, with its Start-menu entry and .lrisk files opening in it."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "Adds the program's folder to the system's PATH, so that any new console runs lightning-risk-cli by its name."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

; The folder goes at the end of the system's PATH, once. The uninstaller
; takes it out only if this installer put it there (PathAdded). A PATH
; longer than NSIS's strings is left alone rather than cut short.
Function AddToPath
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${If} ${Errors}
    DetailPrint "The system's PATH could not be read whole; $INSTDIR was not added to it."
    MessageBox MB_ICONEXCLAMATION|MB_OK "The system's PATH could not be read whole, so $INSTDIR was not added to it. Add it by hand to run lightning-risk-cli from any console." /SD IDOK
    Return
  ${EndIf}
  ; Already there (by hand or by an earlier install): nothing to add, and
  ; so nothing for the uninstaller to take out.
  ${StrLoc} $1 ";$0;" ";$INSTDIR;" ">"
  ${If} $1 != ""
    DetailPrint "$INSTDIR is on PATH already."
    Return
  ${EndIf}
  StrLen $1 $0
  StrLen $2 "$INSTDIR"
  IntOp $1 $1 + $2
  IntOp $1 $1 + 2
  ${If} $1 >= ${NSIS_MAX_STRLEN}
    DetailPrint "The system's PATH is too long for this installer; $INSTDIR was not added to it."
    MessageBox MB_ICONEXCLAMATION|MB_OK "The system's PATH is too long for this installer, so $INSTDIR was not added to it. Add it by hand to run lightning-risk-cli from any console." /SD IDOK
    Return
  ${EndIf}
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${Else}
    StrCpy $1 $0 1 -1
    ${If} $1 == ";"
      StrCpy $0 "$0$INSTDIR"
    ${Else}
      StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
  ${EndIf}
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "PathAdded" 1
  ; Programs started from now on (a new console) see the new PATH.
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "PathAdded"
  ${If} $0 == 1
    Call un.RemoveFromPath
  ${EndIf}

  ; The association, if it is still ours: another program may have taken
  ; .lrisk since.
  ReadRegStr $0 HKLM "Software\Classes\.lrisk" ""
  ${If} $0 == "${PROGID}"
    DeleteRegKey HKLM "Software\Classes\.lrisk"
  ${EndIf}
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  Delete "$INSTDIR\lightning-risk.exe"
  Delete "$INSTDIR\lightning-risk-cli.exe"
  ; This runs in a copy of the uninstaller in the temporary folder, started
  ; by the one in $INSTDIR, which ends once the copy has started: its file
  ; goes only when it has ended, at once on an idle machine, later on a
  ; busy one. Tried until then, within a minute.
  StrCpy $0 0
  ${Do}
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
    ${OrIf} $0 >= 600
      ${Break}
    ${EndIf}
    IntOp $0 $0 + 1
    Sleep 100
  ${Loop}
  ; Only an empty folder goes: anything else in it is someone's own.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Takes every entry that is the install folder out of the system's PATH,
; the rest as it was.
Function un.RemoveFromPath
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${If} ${Errors}
    DetailPrint "The system's PATH could not be read whole; take $INSTDIR out of it by hand."
    Return
  ${EndIf}
  StrCpy $1 ""        ; the new PATH
  StrCpy $2 "$0;"     ; what is left to read, each entry ended by ';'
  ${Do}
    ${UnStrLoc} $3 $2 ";" ">"
    ${If} $3 == ""
      ${Break}
    ${EndIf}
    StrCpy $4 $2 $3   ; the entry
    IntOp $3 $3 + 1
    StrCpy $2 $2 "" $3
    ${If} $4 != "$INSTDIR"
      ${If} $1 == ""
        StrCpy $1 $4
      ${Else}
        StrCpy $1 "$1;$4"
      ${EndIf}
    ${EndIf}
  ${Loop}
  ${If} $1 != $0
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
FunctionEnd
