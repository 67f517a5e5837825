// DesignStoreNames.cpp: the names the SQL stores compose from a design's
// names, each with the sets of names it must differ from the others in.
//
// The stores name what they make after the design, unquoted (so letter case
// aside), and each keeps some kinds of names in one set:
//   - an Access database (and the SQLite file the tests open for it) keeps
//     its tables, views and indices in one set;
//   - a SQL Server database its tables, views and stored procedures (an
//     index needs a name unique on its table only);
//   - an Oracle schema its tables, views, sequences and packages in one
//     set and its indices in another;
//   - every store the columns of one table; inside an Oracle package, a
//     column hides a parameter of its name (the driver names parameters
//     after the column, or the role, with "_p");
// What each store makes: per concrete class a table of the class's name
// with its columns (KovObjectID, KovVersion, then the members in the order
// the class reports them, its superclasses' first: an attribute's column
// bears its name, a one-end's column role + "_" + association), the
// primary key index <class>_pk, per one-end an index <class>_<association>
// (and <class>_<association>_<role> for the second end of one association
// in one class), the SQL Server procedures <class>_insert ... _check and
// the Oracle package <class>_pkg; per class with subclasses the view
// <class>_C; per association whose two ends hold many a link table named
// after it with a column role + "_" + class per end, the indices
// <association>_pk and <association>_<role>, and a package
// <association>_pkg; an upgrade copies a table to <table>_kovn and sets the
// old one aside as <table>_kovo.  The stores' own objects come first.
#include <zelkor/generator/DesignView.h>

#include <algorithm>

namespace zelkor {

namespace {

const char* const kAccess = "the tables, views and indices of an Access database";
const char* const kSqlServer = "the tables, views and stored procedures of a SQL Server database";
const char* const kOracle = "the tables, views, sequences and packages of an Oracle schema";
const char* const kOracleIndices = "the indices of an Oracle schema";

const char* const kProcedureSuffixes[] = {"_insert", "_update",  "_delete",
                                          "_refresh", "_lock", "_check"};

String quoted(const String& aText) { return "\"" + aText + "\""; }

// A column of a table, or a parameter of its package.
struct Column {
  String name;
  String description;
  String kind;
  std::vector<String> parts;
};

class Collector {
public:
  explicit Collector(std::vector<StoreName>& aNames) : myNames(aNames) {}

  void add(const String& aName, const String& aDescription, const String& aKind,
           const std::vector<String>& someParts, const std::vector<String>& someSpaces,
           bool aParameter = false, const String& aPackage = String()) {
    myNames.push_back({aName, aDescription, aKind, someParts, someSpaces, aParameter, aPackage});
  }

  void object(const String& aName, const String& aDescription, const String& aKind,
              const std::vector<String>& someParts) {
    add(aName, aDescription, aKind, someParts, {kAccess, kSqlServer, kOracle});
  }

  void index(const String& aName, const String& aDescription, const String& aKind,
             const std::vector<String>& someParts) {
    add(aName, aDescription, aKind, someParts, {kAccess, kOracleIndices});
  }

  // A table named aTable (a class's or an association's, anOf telling
  // which), its columns, the parameters of its Oracle package, the copies
  // an upgrade makes of it and the package.
  void table(const String& aTable, const String& anOf, const std::vector<Column>& someColumns,
             const std::vector<Column>& someParameters) {
    object(aTable, "the table" + anOf, "", {aTable});
    object(aTable + "_kovn", "the copy an upgrade makes of the table" + anOf, "_kovn", {aTable});
    object(aTable + "_kovo", "the table" + anOf + " as an upgrade sets it aside", "_kovo",
           {aTable});
    add(aTable + "_pkg", "the Oracle package" + anOf, "_pkg", {aTable}, {kOracle});
    index(aTable + "_pk", "the primary key index" + anOf, "_pk", {aTable});
    const String columns = "the columns of the table " + aTable;
    const String package = "the names inside the Oracle package " + aTable +
                           "_pkg, where a column hides the parameter of its name";
    for (const Column& column : someColumns) {
      add(column.name, column.description, column.kind, column.parts, {columns}, false, package);
    }
    for (const Column& parameter : someParameters) {
      add(parameter.name,
          parameter.description + " in the Oracle package " + quoted(aTable + "_pkg"),
          parameter.kind, parameter.parts, {}, true, package);
    }
  }

private:
  std::vector<StoreName>& myNames;
};

Column parameterOf(const Column& aColumn) {
  return {aColumn.name + "_p", "the parameter of " + aColumn.description, aColumn.kind + "_p",
          aColumn.parts};
}

}  // namespace

bool DesignView::hasSubclasses(const ViewClass& aClass) const {
  if (aClass.source == nullptr) return false;
  for (const ViewClass& klass : myClasses) {
    if (klass.superClass == aClass.source && &klass != &aClass) return true;
  }
  return false;
}

void DesignView::addClassTable(const ViewClass& aClass, std::vector<StoreName>& aNames) const {
  Collector names(aNames);
  const String& table = aClass.name;
  const String of = " of the class " + quoted(table);
  std::vector<Column> columns;
  for (const char* field : {"KovObjectID", "KovVersion"}) {
    columns.push_back({field, "the column " + String(field) + of, "", {field}});
  }
  std::vector<String> indexed;  // the associations with an index on this table
  std::vector<const ViewClass*> line = lineOf(aClass);
  for (auto at = line.rbegin(); at != line.rend(); ++at) {
    for (const DesignMember& member : (*at)->members) {
      String description = describe(member, aClass);
      if (member.attribute) {
        columns.push_back({member.name, "the column of " + description, "", {member.name}});
        continue;
      }
      if (member.many) continue;
      columns.push_back({member.name + "_" + member.association, "the column of " + description,
                         "role_association", {member.name, member.association}});
      String index = table + "_" + member.association;
      String kind = "class_association";
      std::vector<String> parts{table, member.association};
      bool again = false;
      for (const String& each : indexed) again = again || each == member.association;
      if (again) {
        index += "_" + member.name;
        kind += "_role";
        parts.push_back(member.name);
      }
      indexed.push_back(member.association);
      names.index(index, "the index of " + description + " in the table" + of, kind, parts);
    }
  }
  std::vector<Column> parameters;
  for (const Column& column : columns) parameters.push_back(parameterOf(column));
  names.table(table, of, columns, parameters);
  for (const char* suffix : kProcedureSuffixes) {
    names.add(table + suffix, "the stored procedure " + quoted(table + suffix) + of, suffix,
              {table}, {kSqlServer});
  }
}

std::vector<StoreName> DesignView::storeNames() const {
  std::vector<StoreName> result;
  Collector names(result);
  names.object("kovmodel", "the stores' own table \"kovmodel\"", "kovmodel", {});
  names.object("kovobjectid", "the stores' own table or sequence \"kovobjectid\"", "kovobjectid",
               {});
  names.index("kovmodel_pk", "the stores' own index \"kovmodel_pk\"", "kovmodel_pk", {});
  names.add("kovobjectid_ind", "the stores' own index \"kovobjectid_ind\"", "kovobjectid_ind",
            {}, {kAccess});
  names.add("kov_getobjectid", "the stores' own stored procedure \"kov_getobjectid\"",
            "kov_getobjectid", {}, {kSqlServer});
  names.add("oid", "the stores' own package \"oid\"", "oid", {}, {kOracle});
  for (const ViewClass& klass : myClasses) {
    if (hasSubclasses(klass)) {
      names.object(klass.name + "_C", "the view of the class " + quoted(klass.name), "_C",
                   {klass.name});
    }
    if (!klass.abstract) addClassTable(klass, result);
  }
  // The ends of each association, in the order the classes hold them.
  std::vector<std::vector<const DesignMember*>> associations;
  for (const ViewClass& klass : myClasses) {
    for (const DesignMember& member : klass.members) {
      if (member.attribute) continue;
      auto ends = std::find_if(associations.begin(), associations.end(), [&](const auto& each) {
        return each.front()->association == member.association;
      });
      if (ends == associations.end()) {
        associations.push_back({&member});
      } else {
        ends->push_back(&member);
      }
    }
  }
  for (const auto& ends : associations) {
    if (ends.size() != 2 || !ends[0]->many || !ends[1]->many) continue;
    const String& table = ends[0]->association;
    const String of = " of the association " + quoted(table);
    std::vector<Column> columns;
    std::vector<Column> parameters;
    for (const DesignMember* end : ends) {
      const String& role = end->name;
      const String holder = nameOf(end->owner);
      const String description = "the association end " + quoted(role) + of;
      columns.push_back({role + "_" + holder, "the column of " + description + " in its table",
                         "role_class", {role, holder}});
      parameters.push_back({role + "_p", "the parameter of " + description, "role_p", {role}});
      names.index(table + "_" + role, "the index of " + description + " in its table",
                  "association_role", {table, role});
    }
    names.table(table, of, columns, parameters);
  }
  return result;
}

}  // namespace zelkor
