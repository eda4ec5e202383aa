# karuneda_use_pch(target CORE|GUI|TEST)
# Precompiles the Qt headers nearly every file of a layer includes. The headers of each
# kind are compiled once, in a small target of their own, and reused by every target of
# that kind, so a test binary or a screen library pays for them only once.
set(KARUNEDA_PCH_CORE <QByteArray> <QHash> <QList> <QString> <QStringList> <QDate> <QDateTime>
  <QVariant> <memory> <optional> <vector> <functional>)
set(KARUNEDA_PCH_GUI ${KARUNEDA_PCH_CORE} <QWidget> <QLabel> <QLineEdit> <QPushButton>
  <QKeyEvent> <QTableView> <QAbstractTableModel> <QDialog>)
set(KARUNEDA_PCH_TEST ${KARUNEDA_PCH_GUI} <QTest> <QSignalSpy> <QTemporaryDir>)

function(karuneda_pch_host kind)
  set(host karuneda_pch_${kind})
  if(TARGET ${host})
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/pch/${kind}.cpp "// precompiled headers only\n")
  add_library(${host} STATIC ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
  if(kind STREQUAL "TEST")
    target_link_libraries(${host} PUBLIC Qt6::Widgets Qt6::Test)
  elseif(kind STREQUAL "GUI")
    target_link_libraries(${host} PUBLIC Qt6::Widgets)
  else()
    target_link_libraries(${host} PUBLIC Qt6::Core)
  endif()
  target_precompile_headers(${host} PRIVATE ${KARUNEDA_PCH_${kind}})
endfunction()

function(karuneda_use_pch target kind)
  if(NOT KARUNEDA_PCH)
    return()
  endif()
  karuneda_pch_host(${kind})
  target_precompile_headers(${target} REUSE_FROM karuneda_pch_${kind})
endfunction()
