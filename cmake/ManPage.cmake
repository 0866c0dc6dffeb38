# Makes the manual page from the demo's own --help, so that the two never
# disagree: cmake -DPROGRAM=... -DOUTPUT=... -DVERSION=... -P ManPage.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${status}")
endif()
# troff: a backslash and a leading dot or quote are escaped.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "\n${help}")
string(REGEX REPLACE "^\n" "" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
file(WRITE ${OUTPUT}
".TH MOATLIGHT 6 \"\" \"moatlight ${VERSION}\" \"Games and demos\"\n"
".SH NAME\n"
"moatlight \\- a real-time rendering demo: a castle with live water, skinned dancers and shadows\n"
".SH SYNOPSIS\n"
".B moatlight\n"
"[\\fIOPTIONS\\fR]\n"
".SH DESCRIPTION\n"
"Without options the demo runs fullscreen until Escape: a camera flight opens it, then the arrow keys and\n"
"the mouse fly the camera, Enter records the pose as a viewpoint and the function keys switch debug views.\n"
".PP\n"
"The demo reads its data from the working folder when it holds a \\fIData\\fR folder, else from the folder\n"
"beside the program, else from the installed data folder (\\fIshare/moatlight\\fR beside the program's\n"
"\\fIbin\\fR); \\fB\\-\\-data\\fR \\fIDIR\\fR or the environment variable \\fBMOATLIGHT_DATA\\fR names another.\n"
"Run from a data folder that cannot be written, Enter appends to\n"
"\\fI$XDG_DATA_HOME/moatlight/camera.dat\\fR (made from the installed one on first use), and F12 saves\n"
"screenshots into the working folder (into \\fI$XDG_DATA_HOME/moatlight/screenshots\\fR when that is the\n"
"data folder itself); nothing is ever written into such a folder.\n"
".SH OPTIONS\n"
".nf\n"
"${help}"
".fi\n"
".SH FILES\n"
".TP\n"
".I camera.dat\n"
"the viewpoints of the opening flight, seven numbers a line\n"
".TP\n"
".I Data/\n"
"models, textures, effects, the font and the music\n")
