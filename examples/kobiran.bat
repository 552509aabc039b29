@echo off
rem KOBIRAN.BAT: starts KOBIRAN (the POSIX build) for a CAD that runs under
rem Wine. Put it where the CAD starts its add-ons from, in the drawing's
rem directory; the CAD writes jwc_temp.txt there, runs this batch file, waits
rem for it to end and reads jwc_temp.txt back.
rem
rem Wine's "start /unix" runs a Unix program, "/d" in the drawing's directory,
rem but does not wait for it, even with "/wait". So this batch file leaves the
rem mark file kobiran.run, the terminal window removes it when KOBIRAN has
rem ended, and the batch file waits until it is gone.
rem
rem The terminal window that runs KOBIRAN and waits for it to end, and where
rem KOBIRAN is installed (a Unix path). For example:
rem   xterm -e          konsole --nofork -e          gnome-terminal --wait --
set KOBIRAN_WINDOW=xterm -e
set KOBIRAN=/usr/local/bin/kobiran

if exist kobiran.run del kobiran.run
echo KOBIRAN runs in a terminal window > kobiran.run
start /d "%CD%" /unix /bin/sh -c "%KOBIRAN_WINDOW% %KOBIRAN%; rm -f kobiran.run"
if errorlevel 1 del kobiran.run

:wait
if not exist kobiran.run goto end
ping -n 2 127.0.0.1 >nul
goto wait
:end
