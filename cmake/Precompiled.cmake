# Precompiled headers: the Qt and standard headers nearly every file includes are parsed
# once per target instead of once per file, which is most of a cold build's time.
set(KESTO_PCH_CORE
  <QString> <QStringList> <QList> <QHash> <QSet> <QVariant> <QDate> <QDateTime>
  <QFileInfo> <QRegularExpression> <QSqlQuery>
  <optional> <memory> <functional> <vector> <algorithm>)
set(KESTO_PCH_WIDGETS ${KESTO_PCH_CORE}
  <QWidget> <QDialog> <QApplication> <QAction> <QVBoxLayout> <QHBoxLayout> <QLabel>
  <QPushButton> <QComboBox> <QLineEdit> <QTableView> <QHeaderView>)

# A library or program of several files gets its own precompiled header.
function(kesto_precompile target kind)
  if(kind STREQUAL "widgets")
    target_precompile_headers(${target} PRIVATE ${KESTO_PCH_WIDGETS})
  else()
    target_precompile_headers(${target} PRIVATE ${KESTO_PCH_CORE})
  endif()
endfunction()

# One-file test programs share one precompiled header built once, instead of each
# parsing the Qt Widgets and Qt Test headers again.
function(kesto_shared_test_pch name)
  # A program, not an object library, so its code model (-fPIE) matches the tests'.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp "int main() { return 0; }\n")
  add_executable(${name} ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE kestoruntime Qt6::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_precompile_headers(${name} PRIVATE ${KESTO_PCH_WIDGETS} <QtTest> <QTemporaryDir>)
endfunction()
