# Writes a text file for the Windows zip, with CRLF line ends for Notepad and older consoles.
# A manual page is rendered as it describes Windows (the register WIN): in ASCII where it is
# English, and in UTF-8 behind a byte-order mark where it is Polish, so that Notepad and a
# console switched to UTF-8 show its letters. The changelog becomes the list of changes as a
# user of rpn.exe reads it (CHANGES, below).
#   cmake -DIN=LICENSE -DOUT=LICENSE.txt -P windows-text.cmake
#   cmake -DIN=rpn.pl.1 -DOUT=rpn.pl.txt -DGROFF=groff -DDEVICE=ascii|utf8 -P windows-text.cmake
#   cmake -DIN=changelog -DOUT=changelog.txt -DCHANGES=ON -P windows-text.cmake
cmake_policy(VERSION 3.20) # if() takes a quoted "item" as a text, not as the variable item

# changes(text out): the Debian changelog `text` as a list of changes for Windows: per version a
# heading, "rpn 1.1.0 (released 2026-12-13)" with the date its signature writes or "rpn
# 1.2.0~dev (not released yet)", underlined, then its items as they are wrapped. Debian's own
# lines (the distribution, the urgency, the maintainer) stay out, and so do the items that begin
# "Unix only:", which a user of rpn.exe never meets. A line of any other form than an entry's
# top line, an item, its continuation, its signature or an empty line stops the build, rather
# than reach the zip as it stands.
function(changes text out)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(list "")
    set(state between) # between entries, in an entry before its first item, in an item
    set(number 0)
    # Line by line, without CMake's lists, which would split at a ; and join lines at a [.
    while(NOT text STREQUAL "")
        string(FIND "${text}" "\n" end)
        if(end LESS 0)
            set(line "${text}")
            set(text "")
        else()
            string(SUBSTRING "${text}" 0 ${end} line)
            math(EXPR end "${end} + 1")
            string(SUBSTRING "${text}" ${end} -1 text)
        endif()
        math(EXPR number "${number} + 1")
        if(state STREQUAL "between" AND line MATCHES "^rpn \\(([^ ()]+)\\) ([A-Za-z-]+); urgency=[a-z]+$")
            set(version ${CMAKE_MATCH_1})
            set(released ON)
            if(CMAKE_MATCH_2 STREQUAL "UNRELEASED")
                set(released OFF)
            endif()
            set(items "")
            set(state entry)
        elseif(NOT state STREQUAL "between" AND line MATCHES "^  \\* (.*)$")
            set(item "${CMAKE_MATCH_1}")
            set(keep ON)
            if(item MATCHES "^Unix only:")
                set(keep OFF)
            else()
                string(APPEND items "\n- ${item}")
            endif()
            set(state item)
        elseif(state STREQUAL "item" AND line MATCHES "^    ([^ ].*)$")
            if(keep)
                string(APPEND items "\n  ${CMAKE_MATCH_1}")
            endif()
        elseif(line STREQUAL "")
        elseif(state STREQUAL "item" AND line MATCHES
               "^ -- [^<>]+ <[^<>]+>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) [0-9:]+ [+-][0-9]+$")
            # The date as the signature writes it, in its own time zone, as on the manual pages.
            set(day ${CMAKE_MATCH_1})
            set(year ${CMAKE_MATCH_3})
            list(FIND months ${CMAKE_MATCH_2} month)
            if(month LESS 0)
                message(FATAL_ERROR "${IN}:${number}: no month '${CMAKE_MATCH_2}' in: ${line}")
            endif()
            math(EXPR month "${month} + 1")
            foreach(part month day)
                string(LENGTH "${${part}}" digits)
                if(digits EQUAL 1)
                    set(${part} 0${${part}})
                endif()
            endforeach()
            if(released)
                set(heading "rpn ${version} (released ${year}-${month}-${day})")
            else()
                set(heading "rpn ${version} (not released yet)")
            endif()
            string(LENGTH "${heading}" width)
            string(REPEAT "-" ${width} rule)
            if(items STREQUAL "")
                set(items "\n- Nothing that changes rpn.exe.")
            endif()
            if(NOT list STREQUAL "")
                string(APPEND list "\n\n")
            endif()
            string(APPEND list "${heading}\n${rule}\n${items}\n")
            set(state between)
        else()
            message(FATAL_ERROR "${IN}:${number}: not a line that the Windows list of changes knows in that place (an "
                                "entry's top line, '  * ' an item, '    ' its continuation, ' -- ' the entry's "
                                "signature with its date, or nothing): ${line}")
        endif()
    endwhile()
    if(NOT state STREQUAL "between" OR list STREQUAL "")
        message(FATAL_ERROR "${IN}: no entry, or the last one without a signature")
    endif()
    set(${out} "${list}" PARENT_SCOPE)
endfunction()

if(DEFINED DEVICE)
    execute_process(COMMAND ${GROFF} -k -man -T${DEVICE} -P-cbou -rLL=78n -rWIN=1 ${IN}
                    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "groff could not render ${IN}: ${failed}")
    endif()
else()
    file(READ ${IN} text)
endif()
if(CHANGES)
    changes("${text}" text)
endif()
string(REPLACE "\n" "\r\n" text "${text}")
if(DEVICE STREQUAL "utf8")
    string(ASCII 239 187 191 mark)
    set(text "${mark}${text}")
endif()
file(WRITE ${OUT} "${text}")
