// Tests of the in-memory test driver as a store behind a model: what one
// model commits another one reads back (values, a one-end and a many-end
// fetched lazily), a rollback leaves nothing behind, and closing a model in
// the middle of a transaction rolls the driver back and drops the queued
// work, so neither the store nor a cached driver sees it.
#include <db/Model.h>
#include <db/Selection.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/engine/EngineTestSupport.h"
#include "tests/core/engine/LibraryModel.h"

using namespace kovtest;

namespace {

using Calls = std::vector<std::string>;

class MemoryStoreTest : public EngineTest {
protected:
    void open(Library& aModel) { aModel.open(memoryDriverName, "reader", "secret", "shared", ""); }
    const MemoryStore& committed() { return driver().databases["shared"].committed; }
};

TEST_F(MemoryStoreTest, WhatOneModelCommitsAnotherReadsBack) {
    {
        Library writer;
        open(writer);
        writer.startTransaction();
        Shelf* shelf = static_cast<Shelf*>(writer.getShelfClass()->newInstance());
        shelf->setLabel("top");
        Book* book = static_cast<Book*>(writer.getBookClass()->newInstance());
        book->setTitle("Dune");
        book->setYear(1965);
        book->setPages(412);
        book->setShelf(shelf);
        Author* author = static_cast<Author*>(writer.getAuthorClass()->newInstance());
        author->setName("Herbert");
        book->addAuthors(author);
        writer.commit();
        writer.close();
    }
    EXPECT_EQ(committed().objects.size(), 3u);

    Library reader;
    open(reader);
    Kov::Selection books(reader.getBookClass());
    books.where(books["Title"] == "Dune");
    ASSERT_TRUE(books.next());
    Kov::Pointer<Book> book(static_cast<Book*>(books.value()));
    EXPECT_FALSE(books.next());
    EXPECT_EQ(book->getYear(), 1965);
    EXPECT_EQ(book->getPages(), 412ul);
    ASSERT_NE(book->getShelf(), nullptr);
    EXPECT_EQ(book->getShelf()->getLabel(), "top");
    const AssociatedList<Author>& authors = book->getAuthors();
    ASSERT_EQ(authors.size(), 1);
    EXPECT_EQ(authors.at(0)->getName(), "Herbert");
    reader.close();
}

TEST_F(MemoryStoreTest, ARolledBackTransactionLeavesNothingButUsedIds) {
    Library model;
    open(model);
    model.startTransaction();
    Kov::Instance* book = model.getBookClass()->newInstance();
    const unsigned long used = book->getObjectID();
    model.rollback();
    EXPECT_TRUE(committed().objects.empty());
    model.startTransaction();
    EXPECT_GT(model.getShelfClass()->newInstance()->getObjectID(), used);
    model.commit();
    EXPECT_EQ(committed().objects.size(), 1u);
    model.close();
}

TEST_F(MemoryStoreTest, ClosingInATransactionRollsBackAndDropsTheQueuedWork) {
    Kov::Model::setDriverCacheSize(1);
    Library model;
    open(model);
    Kov::DBDriver* kept = model.getDriver();
    model.startTransaction();
    static_cast<Book*>(model.getBookClass()->newInstance())->setTitle("never");
    driver().recording = true;
    model.close();
    EXPECT_FALSE(model.transactionStarted());
    EXPECT_EQ(driver().callsStartingWith({"rollback", "close", "add"}), Calls{"rollback()"});

    // The next model takes the cached driver over and commits its own work
    // only.
    Library next;
    open(next);
    ASSERT_EQ(next.getDriver(), kept);
    next.startTransaction();
    static_cast<Shelf*>(next.getShelfClass()->newInstance())->setLabel("only");
    next.commit();
    EXPECT_EQ(driver().callsStartingWith({"add"}).size(), 1u);
    ASSERT_EQ(committed().objects.size(), 1u);
    EXPECT_EQ(committed().objects.begin()->second.className, "Shelf");
    next.close();

    // The closed model itself starts afresh as well.
    open(model);
    model.startTransaction();
    model.commit();
    EXPECT_EQ(committed().objects.size(), 1u);
    model.close();
}

TEST_F(MemoryStoreTest, ARefusedRollbackAtCloseKeepsTheDriverOutOfTheCache) {
    Kov::Model::setDriverCacheSize(1);
    Library model;
    open(model);
    model.startTransaction();
    model.getBookClass()->newInstance();
    driver().failOn("rollback", {.message = "MEMORY DRIVER: stuck"});
    Raised raised = expectThrown([&] { model.close(); }, "ROLLFAIL");
    EXPECT_EQ(raised.context, "Model::close");
    EXPECT_EQ(raised.message, "MEMORY DRIVER: stuck");
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(driver().driversDeleted, 1);
}

}  // namespace
