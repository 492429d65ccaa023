# Run by cpack before it makes each package.

# The times in a package are those of the newest changelog entry unless the builder says
# otherwise, so that anyone who rebuilds the same sources gets the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_RPN_CHANGELOG_EPOCH}")
endif()

# Without these tools cpack would make a .deb with no Depends, or stop with a vague message.
function(need program package)
    find_program(found_${program} ${program} NO_CMAKE_SYSTEM_PATH)
    if(NOT found_${program})
        message(FATAL_ERROR "making a .deb needs the program '${program}': install the Debian package '${package}'")
    endif()
endfunction()
if(CPACK_GENERATOR STREQUAL "DEB")
    need(dpkg-shlibdeps dpkg-dev)
    need(file file)
endif()
