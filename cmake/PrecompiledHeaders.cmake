# Precompiled headers for the targets whose sources mostly parse the same
# large headers (GoogleTest, nlohmann-json, Qt Widgets): parsing them once per
# target rather than once per source roughly halves a clean build.
# LORVANE_PRECOMPILE=OFF builds without them (e.g. to check each source's own
# includes).
option(LORVANE_PRECOMPILE "Precompile the large shared headers of tests and windows" ON)

set(LORVANE_STD_HEADERS <algorithm> <filesystem> <fstream> <functional> <map> <memory> <optional> <string> <vector>)

# lorvane_precompile(TARGET [gtest] [json] [widgets])
function(lorvane_precompile target)
  if(NOT LORVANE_PRECOMPILE)
    return()
  endif()
  set(headers ${LORVANE_STD_HEADERS})
  if("gtest" IN_LIST ARGN)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if("json" IN_LIST ARGN)
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  if("widgets" IN_LIST ARGN)
    # The classes nearly every window source uses, not the whole module: a
    # larger header costs each small source more to load than it saves.
    list(APPEND headers <QApplication> <QCheckBox> <QComboBox> <QDialog> <QLabel> <QMainWindow> <QString>
      <QTableWidget> <QTimer>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
