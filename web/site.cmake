# Marks the site in SITE with its build's version: the first 12 hex digits
# of a hash of every file the page and its offline worker serve and of the
# parts written into the page (PARTS, the build's folder of them). The page
# asks for the wasm by that version; the worker keeps one cache a version,
# and takes each file only where its content has the SHA-256 written in
# here: a new build is never kept with an old build's file.
#   cmake -DSOURCE=<web folder> -DSITE=<site folder> -DPARTS=<page's parts folder> -P site.cmake
include(${CMAKE_CURRENT_LIST_DIR}/site_files.cmake)
set(hashes "")
foreach(file ${zuba_site_versioned} ${zuba_site_unversioned})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
endforeach()
foreach(template ${zuba_site_marked})
  file(SHA256 ${SOURCE}/${template} hash)
  string(APPEND hashes "${template} ${hash}\n")
endforeach()
foreach(part ${zuba_page_parts})
  file(SHA256 ${PARTS}/${part} hash)
  string(APPEND hashes "${part} ${hash}\n")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 12 BUILD)

# A SHA-256 in hex as the base64 of its bytes, as an `integrity` takes it.
function(base64_of_hex hex out)
  set(digits "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH ${hex} length)
  set(text "")
  # Three bytes (six hex digits) at a time, as four digits of base64; a
  # shorter last group as fewer digits, padded with "=".
  foreach(at RANGE 0 ${length} 6)
    string(SUBSTRING ${hex} ${at} 6 group)
    string(LENGTH "${group}" digits_in_group)
    if(digits_in_group EQUAL 0)
      break()
    endif()
    math(EXPR missing "6 - ${digits_in_group}")
    string(REPEAT 0 ${missing} zeros)
    math(EXPR bits "0x${group}${zeros}")
    math(EXPR chars "(${digits_in_group} * 4 + 5) / 6")
    foreach(place RANGE 1 ${chars})
      math(EXPR index "(${bits} >> (24 - 6 * ${place})) & 63")
      string(SUBSTRING ${digits} ${index} 1 digit)
      string(APPEND text ${digit})
    endforeach()
    if(chars LESS 4)
      math(EXPR pad "4 - ${chars}")
      string(REPEAT = ${pad} padding)
      string(APPEND text ${padding})
    endif()
  endforeach()
  set(${out} ${text} PARENT_SCOPE)
endfunction()

# The wasm's hash, which the page checks the wasm by: a new page that a
# host serves with an old wasm (an upload half done) tells the player,
# where the two would otherwise run together.
file(SHA256 ${SITE}/zuba.wasm wasm_hash)
base64_of_hex(${wasm_hash} wasm_base64)
set(WASM_INTEGRITY "sha256-${wasm_base64}")

# The page with its parts written in (style.css as STYLE, first_picture.js
# as FIRST_PICTURE, game.js as GAME). A part that could end the element it
# stands in stops the build.
foreach(part ${zuba_page_parts})
  string(REGEX REPLACE "[.].*" "" name ${part})
  string(TOUPPER ${name} name)
  file(READ ${PARTS}/${part} ${name})
  string(TOLOWER "${${name}}" lower)
  if(lower MATCHES "</(script|style)|<!--")
    message(FATAL_ERROR "${part} holds text that would end its element in the page")
  endif()
endforeach()
configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)

# The worker's list of the build's files, each as the page asks for it and
# the SHA-256 of its content, as the words of a string: NAME:SHA256.
file(SHA256 ${SITE}/index.html hash)
set(FILES "./:${hash}")
foreach(file ${zuba_site_versioned})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND FILES " ${file}?v=${BUILD}:${hash}")
endforeach()
foreach(file ${zuba_site_unversioned})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND FILES " ${file}:${hash}")
endforeach()
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)

# A file that an earlier build's list had, and this one's has not, goes.
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM present ${zuba_site_versioned} ${zuba_site_unversioned} ${zuba_site_marked})
list(TRANSFORM present PREPEND ${SITE}/)
if(present)
  file(REMOVE ${present})
endif()
