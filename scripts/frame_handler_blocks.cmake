# Lists the handler blocks the main frame's form files define ("const FrameHandlerBlock& <Name>HandlerBlock() {"),
# one VX_FRAME_HANDLER_BLOCK(<Name>HandlerBlock) line each, so the frame binds every block without a list to edit.
# cmake -DOUT=<file> -DSOURCES=<a;b;...> -P frame_handler_blocks.cmake; OUT is rewritten only when it changes.
cmake_policy(VERSION 3.25)
set(lines "// Generated from the mainframe/tmframe*.cpp files: every handler block of the form.\n")
list(SORT SOURCES)
foreach(source IN LISTS SOURCES)
  file(STRINGS ${source} defs REGEX "^const FrameHandlerBlock& [A-Za-z0-9_]+HandlerBlock\\(\\) {")
  foreach(def IN LISTS defs)
    string(REGEX REPLACE "^const FrameHandlerBlock& ([A-Za-z0-9_]+HandlerBlock)\\(\\).*" "\\1" name "${def}")
    string(APPEND lines "VX_FRAME_HANDLER_BLOCK(${name})\n")
  endforeach()
endforeach()
file(WRITE ${OUT}.new "${lines}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
