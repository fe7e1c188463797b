# SPDX-License-Identifier: GPL-3.0-or-later
# Writes an assembler file that includes every asset byte for byte, and a
# C++ index of them, so that the binaries carry assets/ inside them.
# Called with -DASSET_DIR=... -DFONT_DIR=... -DOUT_DIR=... and -DGENERATED=FILE,
# a list of what the build made itself (the compiled catalogues, the voices
# of other languages), one "path<TAB>file" line each: path is where it is
# found inside the binaries, as assets' are. A line "@list<TAB>FILE" names a
# further list of such lines, written by a tool whose files are known only
# once it has run (tools/make-voices).
file(GLOB_RECURSE files RELATIVE "${ASSET_DIR}" "${ASSET_DIR}/*")
list(FILTER files EXCLUDE REGEX "(^|/)\\.")
list(SORT files)
# The font files come from the system's fonts-sil-andika package.
set(sources "")
foreach(f IN LISTS files)
  list(APPEND sources "${ASSET_DIR}/${f}")
endforeach()
foreach(font IN ITEMS Andika-Regular.ttf Andika-Bold.ttf)
  list(APPEND files "fonts/${font}")
  list(APPEND sources "${FONT_DIR}/${font}")
endforeach()
# What the build made: every line of the lists that names a file. Their
# hashes go into the assembler file, so that a file made again with other
# bytes under the same name is assembled again.
set(made_hashes "")
set(lists "")
if(GENERATED AND EXISTS "${GENERATED}")
  set(lists "${GENERATED}")
endif()
while(lists)
  list(POP_FRONT lists list_file)
  file(STRINGS "${list_file}" made)
  foreach(line IN LISTS made)
    string(REPLACE "\t" ";" pair "${line}")
    list(LENGTH pair n)
    if(n EQUAL 2)
      list(GET pair 0 path)
      list(GET pair 1 source)
      if(path STREQUAL "@list")
        if(EXISTS "${source}")
          list(APPEND lists "${source}")
        endif()
      elseif(EXISTS "${source}")
        list(APPEND files "${path}")
        list(APPEND sources "${source}")
        file(SHA256 "${source}" hash)
        string(APPEND made_hashes "/* ${path} ${hash} */\n")
      endif()
    endif()
  endforeach()
endwhile()
set(asm "")
set(decls "")
set(rows "")
set(i 0)
foreach(f src IN ZIP_LISTS files sources)
  string(APPEND asm "    .global dapur_asset_${i}\n    .balign 16\ndapur_asset_${i}:\n    .incbin \"${src}\"\n    .global dapur_asset_${i}_end\ndapur_asset_${i}_end:\n    .byte 0\n")
  string(APPEND decls "extern const char dapur_asset_${i}[];\nextern const char dapur_asset_${i}_end[];\n")
  string(APPEND rows "    {\"${f}\", {dapur_asset_${i}, static_cast<std::size_t>(dapur_asset_${i}_end - dapur_asset_${i})}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE "${OUT_DIR}/assets.S.new"
  "${made_hashes}    .section .rodata\n${asm}    .section .note.GNU-stack,\"\",@progbits\n")
# The index is built on first use, not at static initialisation, so that
# other static initialisers can read assets too.
file(WRITE "${OUT_DIR}/assets_index.cpp.new"
  "// Generated from assets/ at build time.\n#include \"artwork/embedded.h\"\n#include <array>\n#include <cstddef>\nextern \"C\" {\n${decls}}\nnamespace artwork {\nstd::span<const EmbeddedFile> embedded_files() {\n  static const std::array<EmbeddedFile, ${i}> files{{\n${rows}  }};\n  return files;\n}\nconst EmbeddedFile* embedded_file(std::string_view path) {\n  for (const EmbeddedFile& f : embedded_files())\n    if (f.path == path) return &f;\n  return nullptr;\n}\n}  // namespace artwork\n")
# Only touch the outputs when they change, so a rebuild is quick.
foreach(out assets.S assets_index.cpp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT_DIR}/${out}.new" "${OUT_DIR}/${out}")
endforeach()
