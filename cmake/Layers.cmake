# The layers of source/, lowest first. A folder belongs to the entry that names it or its nearest named parent;
# it may include and link only folders of its own entry or of entries before it. The folders of one entry use
# each other (the engine's scene, drawing, queries and script runtime are one knot of visitors and nodes).
set(PAMMARO_LAYERS
  "port"
  "core/lang|core/platform|core/io|core/math"
  "core/scanner"
  "core/text"
  "engine/anim"
  "engine/script/events"
  "engine"
  "effects/particles"
  "net/driver"
  "net/splitscreen"
  "net"
  "session"
  "ui"
  "ui/hudfx"
  "camera"
  "hero"
  "combat"
  "match"
  "effects"
  "game"
  "framework/menu"
  "framework/levelprep"
  "framework"
  "minigames"
  "rides"
  "title"
  "main")

# The test folders of the layers up to the engine: their programs link no library above the engine.
set(PAMMARO_ENGINE_TEST_FOLDERS core coretext script anim scene material spline geometry render app fonts frame glut
  scriptrt scriptvm compiler parser codegen checks classdecl gadgets physics model bones instances level prep
  reliability input sound navi levelcompile vis)

# pammaro_layer_of(<folder below source/> <out>): the index of the folder's entry in PAMMARO_LAYERS, -1 for none.
function(pammaro_layer_of folder out)
  set(best -1)
  set(best_length -1)
  set(index 0)
  foreach(entry ${PAMMARO_LAYERS})
    string(REPLACE "|" ";" prefixes "${entry}")
    foreach(prefix ${prefixes})
      string(LENGTH "${prefix}" length)
      if(length GREATER best_length)
        if(folder STREQUAL prefix OR folder MATCHES "^${prefix}/")
          set(best ${index})
          set(best_length ${length})
        endif()
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# pammaro_check_layers(): every library of pammaro_library links only libraries of its own layer or below.
function(pammaro_check_layers)
  get_property(libraries GLOBAL PROPERTY PAMMARO_LAYERED_LIBRARIES)
  foreach(library ${libraries})
    get_property(layer_${library} GLOBAL PROPERTY PAMMARO_LAYER_${library})
  endforeach()
  set(faults "")
  foreach(library ${libraries})
    get_target_property(links ${library} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link ${links})
      if(DEFINED layer_${link} AND layer_${link} GREATER layer_${library})
        get_property(folder GLOBAL PROPERTY PAMMARO_FOLDER_${library})
        get_property(link_folder GLOBAL PROPERTY PAMMARO_FOLDER_${link})
        string(APPEND faults "\n  ${library} (${folder}) links ${link} (${link_folder}), a layer above it")
      endif()
    endforeach()
  endforeach()
  list(FIND PAMMARO_LAYERS "engine" engine_layer)
  get_property(tests GLOBAL PROPERTY PAMMARO_ENGINE_TESTS)
  foreach(entry ${tests})
    string(REPLACE "|" ";" parts "${entry}")
    list(POP_FRONT parts test)
    set(above "")
    foreach(link ${parts})
      if(DEFINED layer_${link} AND layer_${link} GREATER engine_layer)
        list(APPEND above ${link})
      endif()
    endforeach()
    if(above)
      list(JOIN above " " above)
      string(APPEND faults "\n  the engine test ${test} links libraries above the engine: ${above}")
    endif()
  endforeach()
  if(faults)
    message(FATAL_ERROR "Libraries that run up the layers of cmake/Layers.cmake:${faults}")
  endif()
endfunction()
