// The built LV2 bundle's description, read with Debian's lilv as an LV2 host
// reads it. A host names a stepped parameter's value after the scale point
// nearest to it, in the plain units of the parameter's range, so every scale
// point must carry the plain value of its step; and the maintainer's homepage
// and mail address must be addresses a host can open, not paths resolved
// against the bundle.
//
// This binary links lilv and not JUCE: JUCE's LV2 hosting carries its own
// copy of lilv, and the two must not meet in one program.

#include "SteppedParameters.h"

#include <lilv/lilv.h>
#include <lv2/patch/patch.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
    struct NodeDeleter
    {
        void operator() (LilvNode* node) const { lilv_node_free (node); }
    };
    using Node = std::unique_ptr<LilvNode, NodeDeleter>;

    class Lv2Bundle : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto folder = std::string (TORVANE_LV2_BUNDLE) + "/";
            const Node bundle (lilv_new_file_uri (world, nullptr, folder.c_str()));
            lilv_world_load_bundle (world, bundle.get());
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri.get());
            ASSERT_NE (plugin, nullptr) << "no plug-in " << TORVANE_LV2_URI << " in " << folder;
            // Reads the description the manifest points to into the world.
            ASSERT_TRUE (lilv_plugin_verify (plugin));
        }

        void TearDown() override
        {
            pluginUri.reset();
            lilv_world_free (world);
        }

        Node uri (const char* text) const { return Node (lilv_new_uri (world, text)); }

        Node get (const LilvNode* subject, const char* predicate) const
        {
            return Node (lilv_world_get (world, subject, uri (predicate).get(), nullptr));
        }

        // The plug-in's parameter of that label, among the ones a host may set.
        Node parameter (const char* label) const
        {
            LilvNodes* writable = lilv_world_find_nodes (world, pluginUri.get(),
                                                         uri (LV2_PATCH__writable).get(), nullptr);
            Node found;
            LILV_FOREACH (nodes, i, writable)
            {
                const auto* node = lilv_nodes_get (writable, i);
                const auto name = get (node, LILV_NS_RDFS "label");
                if (name != nullptr && std::string (lilv_node_as_string (name.get())) == label)
                    found.reset (lilv_node_duplicate (node));
            }
            lilv_nodes_free (writable);
            return found;
        }

        LilvWorld* world = lilv_world_new();
        Node pluginUri = uri (TORVANE_LV2_URI);
        const LilvPlugin* plugin = nullptr;
    };

    TEST_F (Lv2Bundle, SteppedParametersCarryThePlainValueOfEveryStep)
    {
        for (const auto& expected : e2e::steppedParameters)
        {
            SCOPED_TRACE (expected.name);
            const auto p = parameter (expected.name);
            ASSERT_NE (p, nullptr);
            const auto lastIndex = (float) expected.texts.size() - 1.0f;

            const auto minimum = get (p.get(), LV2_CORE__minimum), maximum = get (p.get(), LV2_CORE__maximum),
                       defaultValue = get (p.get(), LV2_CORE__default);
            ASSERT_TRUE (minimum != nullptr && maximum != nullptr && defaultValue != nullptr);
            EXPECT_EQ (lilv_node_as_float (minimum.get()), 0.0f);
            EXPECT_EQ (lilv_node_as_float (maximum.get()), lastIndex);
            EXPECT_EQ (lilv_node_as_float (defaultValue.get()), (float) expected.defaultIndex);
            EXPECT_TRUE (lilv_world_ask (world, p.get(), uri (LV2_CORE__portProperty).get(),
                                         uri (LV2_CORE__enumeration).get()));

            std::vector<std::pair<float, std::string>> points;
            LilvNodes* scalePoints = lilv_world_find_nodes (world, p.get(), uri (LV2_CORE__scalePoint).get(), nullptr);
            LILV_FOREACH (nodes, i, scalePoints)
            {
                const auto* point = lilv_nodes_get (scalePoints, i);
                const auto value = get (point, LILV_NS_RDF "value"), label = get (point, LILV_NS_RDFS "label");
                ASSERT_TRUE (value != nullptr && label != nullptr);
                points.emplace_back (lilv_node_as_float (value.get()), lilv_node_as_string (label.get()));
            }
            lilv_nodes_free (scalePoints);
            std::sort (points.begin(), points.end());

            ASSERT_EQ (points.size(), expected.texts.size());
            for (size_t index = 0; index < points.size(); ++index)
            {
                EXPECT_EQ (points[index].first, (float) index) << points[index].second;
                EXPECT_EQ (points[index].second, expected.texts[index]);
            }
        }
    }

    TEST_F (Lv2Bundle, NamesTheMakersWebSiteAndMailAddress)
    {
        const Node name (lilv_plugin_get_author_name (plugin)), homepage (lilv_plugin_get_author_homepage (plugin)),
            email (lilv_plugin_get_author_email (plugin));
        ASSERT_TRUE (name != nullptr && homepage != nullptr && email != nullptr);
        EXPECT_STREQ (lilv_node_as_string (name.get()), "Vantik");
        EXPECT_TRUE (lilv_node_is_uri (homepage.get()));
        EXPECT_STREQ (lilv_node_as_uri (homepage.get()), "https://www.vantik.com");
        EXPECT_TRUE (lilv_node_is_uri (email.get()));
        EXPECT_STREQ (lilv_node_as_uri (email.get()), "mailto:support@vantik.com");
    }
}
