# The version is written in one place, the top line of changelog; everything else takes it from
# here. It sets
#   RPN_VERSION         the version every file and package is named by: 1.1.0, or 1.1.0~dev
#   RPN_VERSION_NUMBER  its numbers alone, for project() and the Windows version resource
#   RPN_DATE            the date of the top entry's signature, as YYYY-MM-DD, for the manual pages
#   RPN_EPOCH           the time of that signature in seconds, for the files in the packages
# Work not yet released never passes for a release: an UNRELEASED entry must carry a ~word,
# which Debian and RPM sort before the release itself, and a released entry must not.
#   cmake [-DCHANGELOG=FILE] -P version.cmake    prints them, or stops as configuring would
if(NOT DEFINED CHANGELOG)
    set(CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/changelog)
endif()

file(READ ${CHANGELOG} top LIMIT 200)
string(REGEX MATCH "^[^\n]*" top "${top}")
if(NOT top MATCHES "^rpn \\(([0-9]+\\.[0-9]+\\.[0-9]+)(~[A-Za-z0-9]+)?\\) ([A-Za-z-]+);")
    message(FATAL_ERROR "changelog: the top line must read 'rpn (X.Y.Z) DISTRIBUTION; ...' or, before the "
                        "release, 'rpn (X.Y.Z~word) UNRELEASED; ...', not: ${top}")
endif()
set(RPN_VERSION_NUMBER ${CMAKE_MATCH_1})
set(RPN_VERSION ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
if(CMAKE_MATCH_3 STREQUAL "UNRELEASED" AND NOT CMAKE_MATCH_2)
    message(FATAL_ERROR "changelog: the UNRELEASED entry ${RPN_VERSION} would pass for the release; "
                        "call it ${RPN_VERSION}~dev until it is released")
endif()
if(NOT CMAKE_MATCH_3 STREQUAL "UNRELEASED" AND CMAKE_MATCH_2)
    message(FATAL_ERROR "changelog: ${RPN_VERSION} is released (${CMAKE_MATCH_3}), so its version "
                        "takes no ${CMAKE_MATCH_2}")
endif()

# The top entry's signature: " -- Name <address>  Sat, 12 Dec 2026 16:00:00 +0000".
file(STRINGS ${CHANGELOG} signed REGEX "^ -- " LIMIT_COUNT 1)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT signed MATCHES "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "changelog: no date in the top entry's signature: '${signed}'")
endif()
set(d ${CMAKE_MATCH_1})
list(FIND months ${CMAKE_MATCH_2} m)
if(m LESS 0)
    message(FATAL_ERROR "changelog: no month '${CMAKE_MATCH_2}' in '${signed}'")
endif()
set(y ${CMAKE_MATCH_3})
# The date as the signature writes it, in its own time zone.
math(EXPR month "${m} + 1")
string(LENGTH "${month}" digits)
if(digits EQUAL 1)
    set(month 0${month})
endif()
string(LENGTH "${d}" digits)
set(day ${d})
if(digits EQUAL 1)
    set(day 0${d})
endif()
set(RPN_DATE ${y}-${month}-${day})
math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
# Days since 1970-01-01, with years counted from March, so that a leap day ends its year.
if(m LESS 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 10")
else()
    math(EXPR m "${m} - 2")
endif()
math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
math(EXPR RPN_EPOCH "${days} * 86400 + ${seconds} - ${offset}")

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    message("RPN_VERSION=${RPN_VERSION}\nRPN_VERSION_NUMBER=${RPN_VERSION_NUMBER}\n"
            "RPN_DATE=${RPN_DATE}\nRPN_EPOCH=${RPN_EPOCH}")
endif()
