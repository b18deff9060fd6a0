# Writes the names of the audio-coding primitives, one a line, to ${OUT}.
# Each family of the folder keeps its names in audio/<family>.cmake, which
# appends them to `names`; a new family adds its own file there, edits
# nothing here, and regenerates the list.
#   cmake -DOUT=audio.txt -P audio.gen.cmake

set(names)
file(GLOB fragments "${CMAKE_CURRENT_LIST_DIR}/audio/*.cmake")
list(SORT fragments)
foreach(fragment IN LISTS fragments)
  include("${fragment}")
endforeach()

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
