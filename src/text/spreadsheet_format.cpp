// This computer's CSV separator and decimal mark.

#include "spreadsheet_format.h"

#include "platform.h"

Spreadsheet_format spreadsheet_format() {
  const platform::Spreadsheet_format found = platform::spreadsheet_format();
  return Spreadsheet_format{found.separator, found.decimal_mark};
}
