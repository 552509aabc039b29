@echo off
rem KOBIRAN as an add-on of the CAD. The CAD writes its interchange file
rem jwc_temp.txt into the drawing's directory and runs this batch file;
rem KOBIRAN runs in that directory and answers in the same file.
rem
rem The drawing's directory: the first argument when the CAD gives one,
rem otherwise the directory the CAD started this batch file in. The quotes
rem keep a directory with blanks or signs in its name whole. setlocal and
rem pushd keep the caller's directory and variables: when this batch file
rem ends (its setlocal ends with it), the caller is where it was, with
rem kobiran.exe's errorlevel.
rem A directory that cannot be entered ends it with errorlevel 1 (ver sets
rem errorlevel 0 first, so that only pushd's failure counts).
setlocal
if "%~1"=="" goto run
ver >nul
pushd "%~1"
if errorlevel 1 exit /b 1
:run
rem kobiran.exe beside this batch file; write its full path here if it lives
rem elsewhere, for instance "c:\jwc\kobiran\kobiran.exe".
"%~dp0kobiran.exe"
set KOBIRAN_STATUS=%errorlevel%
if not "%~1"=="" popd
exit /b %KOBIRAN_STATUS%
