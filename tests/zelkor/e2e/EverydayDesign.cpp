// kov_everyday_design: designs the "Everyday" model through the tool's
// stored classes and generates its headers into <work>/everyday, as a user
// of the tool would.
//
// Its names are the everyday words the database stores reserve, and the
// names the tool once refused although nothing breaks:
//   - the classes Order, User, Group, Table and Option (below Order), the
//     attributes Date, Time, Value, Count, Key, Number, Text, Level, Size,
//     Type, Min, Max, Sum and File, and the many-to-many associations
//     Select (Order and User) and Set (Group and Table), whose link tables
//     bear those names: every store quotes them;
//   - the attributes Instance, Listener and Pointer (getX and setX hide
//     nothing), the attributes class and new and the association ends
//     class and new (myclass, getnew), the association class, an
//     association Table named like the class Table and one, group, that
//     differs from the class Group only in letter case (one end of each
//     holds one, so neither has a table of its own);
//   - a double (User's Sum) and a float (Table's Width), which the
//     applications set to -0.0 on new objects;
//   - Shape, an abstract class whose one subclass Polygon is abstract too
//     (a view over no table), and a many-to-many association Containing
//     between Part and its subclass Kit (a Kit may stand at either end).
// The build compiles EverydayApp and the texts test against the headers;
// ctest runs them.  Exits 1 with a message on any failure.
#include <tests/zelkor/support/DesignBuilder.h>
#include <zelkor/generator/DesignCheck.h>
#include <zelkor/generator/HeaderGenerator.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using kovtest::DesignBuilder;

int fail(const std::string& aWhat) {
  std::fprintf(stderr, "kov_everyday_design: %s\n", aWhat.c_str());
  return 1;
}

ZKModel* design(ZKSchema& aSchema) {
  DesignBuilder design(aSchema);
  aSchema.startTransaction();
  ZKModel* everyday = design.model("Everyday");
  ZKClass* order = design.addClass(everyday, "Order");
  ZKClass* option = design.addClass(everyday, "Option", order);
  ZKClass* user = design.addClass(everyday, "User");
  ZKClass* group = design.addClass(everyday, "Group");
  ZKClass* table = design.addClass(everyday, "Table");
  ZKClass* shape = design.addClass(everyday, "Shape", nullptr, true);
  design.addClass(everyday, "Polygon", shape, true);
  ZKClass* canvas = design.addClass(everyday, "Canvas");
  ZKClass* part = design.addClass(everyday, "Part");
  ZKClass* kit = design.addClass(everyday, "Kit", part);
  design.attribute(order, "Date", "Timestamp");
  design.attribute(order, "Time", "int");
  design.attribute(order, "Value", "double");
  design.attribute(order, "Count", "int");
  design.attribute(order, "Key", "String", 20);
  design.attribute(order, "Number", "long");
  design.attribute(order, "Text", "String", 0);
  design.attribute(order, "class", "int");
  design.attribute(order, "Instance", "String", 10);
  design.attribute(order, "Listener", "int");
  design.attribute(order, "Pointer", "int");
  design.attribute(option, "Level", "int");
  design.attribute(user, "Size", "int");
  design.attribute(user, "Type", "String", 20);
  design.attribute(user, "Min", "int");
  design.attribute(user, "Max", "int");
  design.attribute(user, "Sum", "double");
  design.attribute(user, "File", "String", 20);
  design.attribute(user, "new", "bool");
  design.attribute(group, "Name", "String", 20);
  design.attribute(table, "Seats", "int");
  design.attribute(table, "Width", "float");
  design.attribute(canvas, "Title", "String", 20);
  design.attribute(shape, "Name", "String", 20);
  design.attribute(part, "Name", "String", 20);
  design.associate(everyday, "Select", order, {"Orders", "Many", "List"}, user,
                   {"Users", "Many", "List"});
  design.associate(everyday, "Set", group, {"Groups", "Many", "Vector"}, table,
                   {"Tables", "Many", "List"});
  design.associate(everyday, "Table", table, {"Table", "One", "Restricted"}, order,
                   {"Orders", "Many", "List"});
  design.associate(everyday, "group", group, {"Group", "One", "Cascading"}, user,
                   {"Members", "Many", "List"});
  design.associate(everyday, "class", canvas, {"new", "One", "Cascading"}, table,
                   {"class", "Many", "List"});
  design.associate(everyday, "Framing", canvas, {"Canvas", "One", "Cascading"}, shape,
                   {"Shapes", "Many", "List"});
  design.associate(everyday, "Containing", kit, {"Kits", "Many", "List"}, part,
                   {"Parts", "Many", "List"});
  aSchema.commit();
  return everyday;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: kov_everyday_design <work directory>");
  std::string work = argv[1];
  std::string store = work + "/everyday-design-store";
  std::filesystem::remove_all(store);
  std::filesystem::create_directories(store);
  std::filesystem::create_directories(work + "/everyday");
  std::string failure;
  try {
    ZKSchema schema;
    schema.open("kovflsm13", "designer", "design-pw", (store + "/database.kov").c_str(), "");
    Pointer<ZKModel> everyday = design(schema);
    for (const String& problem : zelkor::checkDesign(everyday)) {
      failure += std::string(failure.empty() ? "" : "\n") + static_cast<const char*>(problem);
    }
    if (failure.empty()) {
      zelkor::GenerationResult result =
          zelkor::generateHeaders(schema, everyday, work + "/everyday/Everyday.h");
      if (!result.succeeded()) failure = static_cast<const char*>(result.message());
    }
    everyday = nullptr;
    schema.close();
  } catch (const Exception& anError) {
    return fail(anError.asString());
  }
  if (!failure.empty()) return fail("generation failed: " + failure);
  return 0;
}
