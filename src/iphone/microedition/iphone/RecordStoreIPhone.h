// The record store saved as one file in the documents folder.
#pragma once

#include "iphone/microedition/RecordStore.h"

namespace midp {

class RecordStoreIPhone : public RecordStore {
 public:
  using RecordStore::RecordStore;

  bool closeRecordStore() override;
};

}  // namespace midp
