// kov_shelving_design: designs the "Shelving" model through the tool's
// stored classes and generates its headers into <work>/shelving, as a user
// of the tool would.
//
// Its names stand next to the ones the tool refuses, and pass its checks:
//   - the attributes Val of Shelf and val of Book, in two tables;
//   - the associations Holds and Holding, and the many-to-many association
//     of Book with itself whose ends are Neighbour and Neighbours;
//   - the class setBooks, held by Shelf, whose many end Books has no
//     setter; Crate (Val) below addVal, and addLabel below Shelf (Label),
//     where attributes give no adder;
//   - the class addVal_pk beside the abstract addVal, which has a view
//     addVal_C but no table, so no primary key index addVal_pk; the
//     attribute Shelf_Holding of Book beside its column Shelf_Holds.
// The build compiles ShelvingApp against the headers; ctest runs it on
// each store.  Exits 1 with a message on any failure.
#include <tests/zelkor/support/DesignBuilder.h>
#include <zelkor/generator/HeaderGenerator.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using kovtest::DesignBuilder;

int fail(const std::string& aWhat) {
  std::fprintf(stderr, "kov_shelving_design: %s\n", aWhat.c_str());
  return 1;
}

ZKModel* design(ZKSchema& aSchema) {
  DesignBuilder design(aSchema);
  aSchema.startTransaction();
  ZKModel* shelving = design.model("Shelving");
  ZKClass* shelf = design.addClass(shelving, "Shelf");
  ZKClass* book = design.addClass(shelving, "Book");
  ZKClass* setBooks = design.addClass(shelving, "setBooks");
  ZKClass* addVal = design.addClass(shelving, "addVal", nullptr, true);
  ZKClass* crate = design.addClass(shelving, "Crate", addVal);
  design.addClass(shelving, "addLabel", shelf);
  design.addClass(shelving, "addVal_pk");
  design.attribute(shelf, "Val", "int");
  design.attribute(shelf, "Label", "String", 20);
  design.attribute(book, "val", "int");
  design.attribute(book, "Title", "String", 40);
  design.attribute(book, "Shelf_Holding", "int");
  design.attribute(addVal, "Size", "int");
  design.attribute(crate, "Val", "int");
  design.associate(shelving, "Holds", shelf, {"Shelf", "One", "Cascading"}, book,
                   {"Books", "Many", "List"});
  design.associate(shelving, "Holding", shelf, {"Keeper", "Many", "Vector"}, book,
                   {"Kept", "Many", "List"});
  design.associate(shelving, "Near", book, {"Neighbour", "Many", "List"}, book,
                   {"Neighbours", "Many", "List"});
  design.associate(shelving, "Stacks", shelf, {"Stack", "One", "Restricted"}, setBooks,
                   {"Piles", "Many", "List"});
  aSchema.commit();
  return shelving;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: kov_shelving_design <work directory>");
  std::string work = argv[1];
  std::string store = work + "/shelving-design-store";
  std::filesystem::remove_all(store);
  std::filesystem::create_directories(store);
  std::filesystem::create_directories(work + "/shelving");
  std::string failure;
  try {
    ZKSchema schema;
    schema.open("kovflsm13", "designer", "design-pw", (store + "/database.kov").c_str(), "");
    Pointer<ZKModel> shelving = design(schema);
    zelkor::GenerationResult result =
        zelkor::generateHeaders(schema, shelving, work + "/shelving/Shelving.h");
    if (!result.succeeded()) failure = static_cast<const char*>(result.message());
    shelving = nullptr;
    schema.close();
  } catch (const Exception& anError) {
    return fail(anError.asString());
  }
  if (!failure.empty()) return fail("generation failed: " + failure);
  return 0;
}
