#pragma once
// The items a drag of rows puts on the pasteboard, each holding one row: the plain item,
// and the item that promises the card as a file, which the application writes when a
// drop asks for it. Plain values for the interface's pasteboard; the model knows no
// pasteboard. Used on the thread of the row (the main thread for the windows' rows).

#include "DataSourceObject.h"

namespace zentact {

struct DataSourceObjectPasteboardItem {
  static DataSourceObjectPasteboardItem itemWithDataObject(DataSourceObjectPtr row) {
    return {std::move(row)};
  }
  DataSourceObjectPtr dataObject;
};

struct DataSourceObjectFilePasteboardItem {
  static DataSourceObjectFilePasteboardItem itemWithDataObject(DataSourceObjectPtr row) {
    return {std::move(row)};
  }
  DataSourceObjectPtr dataObject;
};

} // namespace zentact
