# Writes a text file for the Windows zip, with CRLF line ends for Notepad and older consoles.
# A manual page is rendered as it describes Windows (the register WIN): in ASCII where it is
# English, and in UTF-8 behind a byte-order mark where it is Polish, so that Notepad and a
# console switched to UTF-8 show its letters.
#   cmake -DIN=LICENSE -DOUT=LICENSE.txt -P windows-text.cmake
#   cmake -DIN=rpn.pl.1 -DOUT=rpn.pl.txt -DGROFF=groff -DDEVICE=ascii|utf8 -P windows-text.cmake
if(DEFINED DEVICE)
    execute_process(COMMAND ${GROFF} -k -man -T${DEVICE} -P-cbou -rLL=78n -rWIN=1 ${IN}
                    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "groff could not render ${IN}: ${failed}")
    endif()
else()
    file(READ ${IN} text)
endif()
string(REPLACE "\n" "\r\n" text "${text}")
if(DEVICE STREQUAL "utf8")
    string(ASCII 239 187 191 mark)
    set(text "${mark}${text}")
endif()
file(WRITE ${OUT} "${text}")
