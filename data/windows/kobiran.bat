@echo off
rem KOBIRAN as an add-on of the CAD. The CAD writes its interchange file
rem jwc_temp.txt into the drawing's directory and runs this batch file;
rem KOBIRAN runs in that directory and answers in the same file.
rem
rem The drawing's directory: the first argument when the CAD gives one,
rem otherwise the directory the CAD started this batch file in. The quotes
rem keep a directory with blanks or signs in its name whole.
if not "%~1"=="" cd /d "%~1"
rem kobiran.exe beside this batch file; write its full path here if it lives
rem elsewhere, for instance "c:\jwc\kobiran\kobiran.exe".
"%~dp0kobiran.exe"
