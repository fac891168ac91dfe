#include <cstdlib>
#include <fstream>

#include "StoreFixture.h"

namespace {

// Points the bundle at a private resources folder for one test.
class TemplateRowsTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        resources = folders.home / "resources";
        std::filesystem::create_directories(resources);
        if (const char* old = std::getenv("LUMORO_RESOURCES_DIR")) previous = old;
        setenv("LUMORO_RESOURCES_DIR", resources.c_str(), 1);
        store.reset();
        std::filesystem::remove(folders.database());
    }
    void TearDown() override {
        if (previous) setenv("LUMORO_RESOURCES_DIR", previous->c_str(), 1);
        else unsetenv("LUMORO_RESOURCES_DIR");
    }
    void writeTemplates(const plat::Value& list) {
        std::ofstream(resources / "template.json") << plat::writeJson(plat::Value{{"templates", list}});
    }

    std::filesystem::path resources;
    std::optional<std::string> previous;
};

TEST_F(TemplateRowsTest, FirstStartFillsTableAndLaterStartsKeepIt) {
    writeTemplates({{{"id", 1}, {"type", 2}, {"kind", "3"}, {"name", "Classic"}, {"json", "classic.json"},
                     {"background", "bg1"}, {"sample", "s1"}, {"payment", "free"}},
                    {{"id", "2"}, {"name", "Modern"}, {"json", "modern.json"}},
                    {{"id", 3}, {"name", "Plain"}, {"json", "plain.json"}}});
    store = openStore();
    auto templates = store->getBizcardTemplates();
    ASSERT_EQ(templates.size(), 3u);
    EXPECT_EQ(templates[0].templateKind, 3);
    EXPECT_EQ(templates[0].templatePayment, "free");
    EXPECT_EQ(templates[1].templateId, 2);
    EXPECT_EQ(templates[1].templateSample, "(null)");  // a missing text is stored as absent
    EXPECT_EQ(templates[0].updateTime, templates[2].updateTime);

    // A second start, even with a changed bundle file, leaves the rows as they are.
    store->insertTemplate({.templateId = 9, .templateName = "Added", .templateJson = "added.json"});
    writeTemplates({{{"id", 5}, {"name", "Other"}}});
    store = openStore();
    templates = store->getBizcardTemplates();
    ASSERT_EQ(templates.size(), 4u);
    EXPECT_EQ(templates[0].templateName, "Classic");
    EXPECT_FALSE(store->getTemplateByID(5));
}

TEST_F(TemplateRowsTest, DuplicateIdKeepsTheLaterTemplate) {
    writeTemplates({{{"id", 7}, {"name", "First"}, {"json", "a.json"}},
                    {{"id", 7}, {"name", "Second"}, {"json", "b.json"}}});
    store = openStore();
    auto templates = store->getBizcardTemplates();
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].templateName, "Second");
    EXPECT_EQ(store->getTemplateByTemplateFilename("b.json")->templateId, 7);
    EXPECT_FALSE(store->getTemplateByTemplateFilename("a.json"));
}

TEST_F(TemplateRowsTest, MissingOrBrokenFileLeavesTableEmpty) {
    store = openStore();
    EXPECT_TRUE(store->getBizcardTemplates().empty());
    std::ofstream(resources / "template.json") << "[not an object";
    store = openStore();
    EXPECT_TRUE(store->getBizcardTemplates().empty());
}

TEST_F(TemplateRowsTest, InsertTemplateReplacesAndDeleteRemoves) {
    store = openStore();
    store->insertTemplate({.templateId = 4, .templateName = "Old"});
    store->insertTemplate({.templateId = 4, .templateName = "New"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM BizCardTemplateTab WHERE Template_Id = 4"), 1);
    EXPECT_EQ(store->getTemplateByID(4)->templateName, "New");
    EXPECT_TRUE(store->deleteTemplateByID(4));
    EXPECT_FALSE(store->getTemplateByID(4));
    EXPECT_FALSE(store->searchBizcardTemplateTab(std::nullopt));
}

}  // namespace
