// BenchModel.h: the benchmark's model class in the form the header
// generator writes, with one constructor added: the benchmark compares the
// default cache size with a cache larger than the store.
#ifndef _BENCHMODEL_H_
#define _BENCHMODEL_H_

#include <db/lib.h>

#include "Record.h"
#include "Folder.h"
#include "Document.h"

class BenchModel : public Model
{
private:
  Class* myRecordClass;
  Class* myFolderClass;
  Class* myDocumentClass;
public:
  Class* getRecordClass() const {
    return myRecordClass;
  }

  Class* getFolderClass() const {
    return myFolderClass;
  }

  Class* getDocumentClass() const {
    return myDocumentClass;
  }

  BenchModel() : Model("BenchModel") {;}
  // Not generated.
  explicit BenchModel(int aCacheSize) : Model("BenchModel", aCacheSize) {;}

  void defineModel() {
    setVersion(1);
    myRecordClass = addClass("Record",1,Record::getInstance);
    myFolderClass = addClass("Folder",1,Folder::getInstance);
    myDocumentClass = addClass("Document",1,Document::getInstance);
  }
};

#endif
