// Docking and viewports inside the GUI library: dock spaces, splits, the
// request queue, the "DockNode" settings text (read back, and read when it
// is hostile), the drop preview and the platform-window cycle.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

namespace {

// Runs the docking and viewport functions inside real library frames and checks the nodes,
// windows, settings text and platform calls they leave. The fixture gives a test its own context,
// which the library reads through its current-context pointer, so a test that switches contexts
// has to switch back. Dock and undock requests only enter a queue, so the usual order is to submit
// a dock space once so that its node exists, queue the request, run another frame and then look at
// the result. Nodes can be deleted while a frame runs, which is why they are mostly looked up
// again by id instead of being held.
class Docking : public ::testing::Test {
protected:
    void SetUp() override { ctx = make_context(); }
    // Names the context to destroy instead of relying on whichever one is current when the test
    // ends.
    void TearDown() override { ImGui::DestroyContext(ctx); }

    static ImGuiContext* make_context()
    {
        ImGuiContext* c = ImGui::CreateContext();
        // CreateContext makes the new context current only if there was none, so a second context
        // made beside the fixture's needs this call.
        ImGui::SetCurrentContext(c);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        // Without a file name the library neither loads nor saves settings on disk. Settings move
        // only through the memory calls in the tests.
        io.IniFilename = nullptr;
        // Declares texture support although there is no renderer, so that NewFrame does not insist
        // on a font atlas built beforehand.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.ConfigFlags |= ImGuiConfigFlags_DockingEnable;
        io.Fonts->AddFontDefault();
        return c;
    }
    // One frame with a host window of 600 x 400 at (0, 0) and no padding.
    template <class F> void host_frame(F&& inside)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        // Begin reads the padding when it is called, so the push has to come before it. The pop
        // straight after Begin leaves the normal padding for whatever the callback opens.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
        ImGui::PopStyleVar();
        inside();
        ImGui::End();
        ImGui::Render();
    }
    // Returns null when the current context has no node with this id. The context owns the node,
    // and a later frame may delete it.
    static ImGuiDockNode* node(ImGuiID id) { return TlnGui::DockContextFindNodeByID(GImGui, id); }
    // Has to run between NewFrame and Render. The window object stays in the context after End, so
    // the pointer can be used in later frames even when the window is not submitted again.
    static ImGuiWindow* plain_window(const char* name)
    {
        ImGui::Begin(name);
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        ImGui::End();
        return w;
    }
    ImGuiContext* ctx = nullptr;
};

TEST_F(Docking, DockSpaceSizes)
{
    // Each axis is worked out separately. Zero takes all the space available, a negative size
    // leaves that much free (600 - 20 = 580, 400 - 20 = 380), and a positive size is used as given
    // but not below 4, so 1 becomes 4. The case {250, 0} mixes two of these rules.
    struct Case {
        ImVec2 asked;
        ImVec2 expected;
    } cases[] = {
        {{0, 0}, {600, 400}},
        {{-20, -20}, {580, 380}},
        {{1, 1}, {4, 4}},
        {{250, 0}, {250, 400}},
    };
    // The id is the same in all the cases, so the first one creates the node and the later ones
    // resize it.
    for (const Case& c : cases) {
        ImGuiID id = 0;
        host_frame([&] { id = TlnGui::DockSpace(0x1234, c.asked); });
        EXPECT_EQ(id, 0x1234u);
        ImGuiDockNode* n = node(id);
        ASSERT_NE(n, nullptr);
        EXPECT_FLOAT_EQ(n->Size.x, c.expected.x) << c.asked.x;
        EXPECT_FLOAT_EQ(n->Size.y, c.expected.y) << c.asked.y;
        EXPECT_FLOAT_EQ(n->SizeRef.x, c.expected.x);
        EXPECT_TRUE(n->IsDockSpace());
        EXPECT_EQ(n->LastFrameActive, ImGui::GetFrameCount());
    }
}

TEST_F(Docking, DockSpaceWithoutDockingDoesNothing)
{
    ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_DockingEnable;
    // Starts at a value other than 77, so the check proves that DockSpace returned the id it was
    // given even though it made no node.
    ImGuiID id = 1;
    host_frame([&] { id = TlnGui::DockSpace(77); });
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(node(77), nullptr);
}

TEST_F(Docking, DockSpaceZeroGetsANewId)
{
    ImGuiID id = 0;
    host_frame([&] { id = TlnGui::DockSpace(0); });
    EXPECT_NE(id, 0u);
    EXPECT_NE(node(id), nullptr);
}

// Docks A into the whole node first and then splits that node with B, so that the split has a
// window to move into a child.
TEST_F(Docking, SplitRightAtThreeQuarters)
{
    ImGuiWindow* a = nullptr;
    ImGuiWindow* b = nullptr;
    // Creates node 0x10. Before this frame node(0x10) would be null and there would be nothing to
    // name in a request.
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300)); });
    ImGui::NewFrame();
    a = plain_window("A");
    b = plain_window("B");
    ImGui::Render();
    // Direction -1 asks for no split: the window joins the node itself, as its DockId shows below.
    TlnGui::QueueDockWindow(a, node(0x10), -1, 0.0f);
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300)); });
    ASSERT_TRUE(a->DockIsActive);
    EXPECT_EQ(a->DockId, 0x10u);

    // The ratio places the dividing line measured from the left edge, so the new right part gets
    // the remainder: 400 * (1 - 0.75) = 100.
    TlnGui::QueueDockWindow(b, node(0x10), ImGuiDir_Right, 0.75f);
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300)); });
    ImGuiDockNode* root = node(0x10);
    ASSERT_TRUE(root->IsSplitNode());
    EXPECT_EQ(root->SplitAxis, 0);
    // A split node holds no windows of its own. A has moved down into the left child, and the
    // selected tab went with it.
    EXPECT_EQ(root->Windows.Size, 0);
    ImGuiDockNode* left = root->ChildNodes[0];
    ImGuiDockNode* right = root->ChildNodes[1];
    // The gap between the halves is taken from the left one. With a spacing of 4 the left child is
    // 400 - 100 - 4 = 296 wide, and the right one starts 296 + 4 = 300 from the root's left edge.
    const float g = ImGui::GetStyle().ItemInnerSpacing.x;
    EXPECT_FLOAT_EQ(right->Size.x, 100.0f);
    EXPECT_FLOAT_EQ(left->Size.x, 400.0f - 100.0f - g);
    EXPECT_FLOAT_EQ(left->Size.y, 300.0f);
    EXPECT_FLOAT_EQ(right->Pos.x, root->Pos.x + left->Size.x + g);
    ASSERT_EQ(left->Windows.Size, 1);
    EXPECT_EQ(left->Windows[0], a);
    ASSERT_EQ(right->Windows.Size, 1);
    EXPECT_EQ(right->Windows[0], b);
    EXPECT_EQ(b->DockNode, right);
    EXPECT_EQ(a->DockNode, left);
    EXPECT_EQ(left->SelectedTabId, a->ID);
}

TEST_F(Docking, UndockedNodeGoesUnlessItIsADockSpace)
{
    ImGui::NewFrame();
    ImGuiWindow* a = plain_window("A");
    ImGuiWindow* b = plain_window("B");
    ImGui::Render();
    // This node belongs to no dock space, so only the window docked in it keeps it alive.
    ImGuiDockNode* loose = TlnGui::DockContextAddNode(GImGui, 0x55);
    TlnGui::QueueDockWindow(a, loose, -1, 0.0f);
    // This frame does two jobs: it carries out the request for A and creates node 0x66, which the
    // request for B needs.
    host_frame([&] { TlnGui::DockSpace(0x66); });
    TlnGui::QueueDockWindow(b, node(0x66), -1, 0.0f);
    host_frame([&] { TlnGui::DockSpace(0x66); });
    ASSERT_EQ(node(0x55)->Windows.Size, 1);
    ASSERT_EQ(node(0x66)->Windows.Size, 1);

    TlnGui::QueueUndockWindow(a);
    TlnGui::QueueUndockWindow(b);
    EXPECT_NE(node(0x55), nullptr); // the queue runs at the next frame
    // Both nodes lose their only window here. The loose one is deleted, so the pointer kept in
    // loose must not be used after this, while the dock space stays and its selected tab falls
    // back to 0.
    host_frame([&] { TlnGui::DockSpace(0x66); });
    EXPECT_EQ(node(0x55), nullptr);
    ASSERT_NE(node(0x66), nullptr);
    EXPECT_EQ(node(0x66)->SelectedTabId, 0u);
    EXPECT_FALSE(a->DockIsActive);
    EXPECT_EQ(a->DockNode, nullptr);
    EXPECT_EQ(b->DockId, 0u);
}

TEST_F(Docking, TwoWindowsShareATabBarAndTheSelectedOneIsVisible)
{
    ImGui::NewFrame();
    ImGuiWindow* a = plain_window("A");
    ImGuiWindow* b = plain_window("B");
    ImGui::Render();
    host_frame([&] { TlnGui::DockSpace(0x70); });
    TlnGui::QueueDockWindow(a, node(0x70), -1, 0.0f);
    // Both requests wait in the same queue and run in order, so A is the first tab.
    TlnGui::QueueDockWindow(b, node(0x70), -1, 0.0f);
    host_frame([&] { TlnGui::DockSpace(0x70); });
    host_frame([&] { TlnGui::DockSpace(0x70); });
    ImGuiDockNode* n = node(0x70);
    ASSERT_NE(n->TabBar, nullptr);
    EXPECT_EQ(n->TabBar->Tabs.Size, 2);
    // Adding B as a second tab does not take the selection from A. Neither window is submitted
    // again after the first frame, so this rests on the node's own state.
    EXPECT_EQ(n->VisibleWindow, a);
    EXPECT_EQ(n->LastFrameRendered, ImGui::GetFrameCount());
}

TEST_F(Docking, UndockingASplitHalfMergesTheOtherHalfIntoTheParent)
{
    ImGui::NewFrame();
    ImGuiWindow* a = plain_window("A");
    ImGuiWindow* b = plain_window("B");
    ImGui::Render();
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300)); });
    TlnGui::QueueDockWindow(a, node(0x10), -1, 0.0f);
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300)); });
    // A vertical direction splits along axis 1, with B in the lower child.
    TlnGui::QueueDockWindow(b, node(0x10), ImGuiDir_Down, 0.5f);
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300)); });
    ASSERT_TRUE(node(0x10)->IsSplitNode());
    EXPECT_EQ(node(0x10)->SplitAxis, 1);

    // Leaves the lower child empty. A split with one empty half is not kept: the parent takes over
    // the window and selection of the other half and becomes a plain node again.
    TlnGui::QueueUndockWindow(b);
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300)); });
    ImGuiDockNode* root = node(0x10);
    EXPECT_FALSE(root->IsSplitNode());
    EXPECT_EQ(root->SplitAxis, -1);
    ASSERT_EQ(root->Windows.Size, 1);
    EXPECT_EQ(root->Windows[0], a);
    EXPECT_EQ(a->DockNode, root);
    EXPECT_EQ(root->SelectedTabId, a->ID);
    // Both children must be gone from the storage itself, so of the three nodes only the root is
    // counted.
    EXPECT_EQ(GImGui->DockContext.Nodes.Data.Size, 1);
}

TEST_F(Docking, MovingADockedWindowUndocksIt)
{
    ImGui::NewFrame();
    ImGuiWindow* a = plain_window("A");
    ImGui::Render();
    host_frame([&] { TlnGui::DockSpace(0x10); });
    TlnGui::QueueDockWindow(a, node(0x10), -1, 0.0f);
    host_frame([&] { TlnGui::DockSpace(0x10); });
    ASSERT_TRUE(a->DockIsActive);
    ImGui::NewFrame();
    // No mouse event is sent. Starting the move is enough for the window to be undocked by the end
    // of the next frame.
    ImGui::StartMouseMovingWindow(a);
    ImGui::Render();
    host_frame([&] { TlnGui::DockSpace(0x10); });
    EXPECT_FALSE(a->DockIsActive);
}

TEST_F(Docking, DockSpaceOverTheViewportFillsItsWorkArea)
{
    ImGuiID id = 0;
    for (int f = 0; f < 2; ++f) {
        ImGui::NewFrame();
        // A null viewport stands for the main one, and an id of 0 lets the function choose, so the
        // node can only be found through the returned id.
        id = TlnGui::DockSpaceOverViewport(0, nullptr, ImGuiDockNodeFlags_PassthruCentralNode);
        ImGui::Render();
    }
    // The lookup needs the exact name that DockSpaceOverViewport gives its host window; changing
    // that name breaks this test.
    ImGuiWindow* host = ImGui::FindWindowByName("DockSpaceViewport_11111111");
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->Flags & ImGuiWindowFlags_NoBackground);
    EXPECT_TRUE(host->Flags & ImGuiWindowFlags_NoDocking);
    EXPECT_TRUE(host->Flags & ImGuiWindowFlags_DockNodeHost);
    ImGuiDockNode* n = node(id);
    ASSERT_NE(n, nullptr);
    // No menu bar takes up room, so the work area is the whole 800 x 600 display set in
    // make_context.
    EXPECT_FLOAT_EQ(n->Size.x, 800.0f);
    EXPECT_FLOAT_EQ(n->Size.y, 600.0f);
    // Compares the whole flag word. KeepAliveOnly is expected although the caller passed only
    // PassthruCentralNode.
    EXPECT_EQ(n->Flags, ImGuiDockNodeFlags_PassthruCentralNode | ImGuiDockNodeFlags_KeepAliveOnly);
    EXPECT_EQ(host->Viewport, ImGui::GetMainViewport());
}

TEST_F(Docking, SetNextWindowDockIdDocksByNodeId)
{
    host_frame([&] { TlnGui::DockSpace(0x42); });
    bool docked = false;
    ImGuiID dock_id = 0;
    ImGui::NewFrame();
    TlnGui::SetNextWindowDockID(0x42);
    ImGui::Begin("Tool");
    // Both queries are about the current window, so they are made between Begin and End. They
    // already see the dock node, which shows that this route takes effect in Begin and does not
    // wait for the queue.
    docked = TlnGui::IsWindowDocked();
    dock_id = TlnGui::GetWindowDockID();
    ImGui::End();
    ImGui::Render();
    EXPECT_TRUE(docked);
    EXPECT_EQ(dock_id, 0x42u);
    ASSERT_EQ(node(0x42)->Windows.Size, 1);
    // A window that asks for no docking stays out of nodes.
    ImGui::NewFrame();
    TlnGui::SetNextWindowDockID(0x42);
    ImGui::Begin("Loner", nullptr, ImGuiWindowFlags_NoDocking);
    docked = TlnGui::IsWindowDocked();
    ImGui::End();
    ImGui::Render();
    EXPECT_FALSE(docked);
    EXPECT_EQ(node(0x42)->Windows.Size, 1);
}

// A node reduced to plain values. The parent is stored as an id, not a pointer, so that trees from
// two contexts can be compared, and sizes are cut to whole numbers.
struct Tree {
    ImGuiID id, parent, selected;
    int axis, flags;
    int size_x, size_y, ref_x, ref_y;
    bool operator==(const Tree&) const = default;
};

// The storage is sorted by id, so equal trees give equal vectors whatever order their nodes were
// created in. Entries are read without a null check, so a deleted node must not leave an empty one
// behind.
std::vector<Tree> tree_of(ImGuiContext* c)
{
    std::vector<Tree> out;
    for (const ImGuiStoragePair& p : c->DockContext.Nodes.Data) {
        const ImGuiDockNode* n = (const ImGuiDockNode*)p.val_p;
        out.push_back({n->ID, n->ParentNode ? n->ParentNode->ID : 0u, n->SelectedTabId, n->SplitAxis, n->Flags,
                       (int)n->Size.x, (int)n->Size.y, (int)n->SizeRef.x, (int)n->SizeRef.y});
    }
    return out;
}

TEST_F(Docking, SettingsWrittenAndReadBackGiveTheSameTree)
{
    ImGui::NewFrame();
    ImGuiWindow* a = plain_window("A");
    ImGuiWindow* b = plain_window("B");
    ImGui::Render();
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300), ImGuiDockNodeFlags_PassthruCentralNode); });
    TlnGui::QueueDockWindow(a, node(0x10), -1, 0.0f);
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300), ImGuiDockNodeFlags_PassthruCentralNode); });
    TlnGui::QueueDockWindow(b, node(0x10), ImGuiDir_Left, 0.6f);
    host_frame([&] { TlnGui::DockSpace(0x10, ImVec2(400, 300), ImGuiDockNodeFlags_PassthruCentralNode); });
    const std::vector<Tree> before = tree_of(ctx);
    // The root and the two halves made by the split.
    ASSERT_EQ(before.size(), 3u);
    // Copies the text, because the returned pointer refers to a buffer owned by the context.
    const std::string text = ImGui::SaveIniSettingsToMemory();
    // Pins the order and format of the lines: axis 0 is written as X, and PassthruCentralNode is
    // bit 3, hence 0x00000008.
    EXPECT_NE(text.find("[DockNode][0x00000010]\nSplit=X\nSize=400,300\nSizeRef=400,300\nFlags=0x00000008\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Parent=0x00000010"), std::string::npos);
    EXPECT_NE(text.find("Selected=0x"), std::string::npos);

    ImGuiContext* other = make_context();
    ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
    // No frame has run in the second context, so loading the text must by itself rebuild the
    // links, sizes and selection.
    EXPECT_EQ(tree_of(other), before);
    // Destroying the current context leaves none current, so the fixture's has to be set again.
    ImGui::DestroyContext(other);
    ImGui::SetCurrentContext(ctx);
}

TEST_F(Docking, SplitLettersOtherThanXOrYAreNoSplit)
{
    // The letter is case sensitive: Y gives axis 1, while Q and a lower-case x leave the node
    // unsplit. The other lines of such an entry are still read, as the height of 20 shows.
    const char* text = "[DockNode][0x0A]\nSplit=Q\nSize=10,20\n\n[DockNode][0x0B]\nSplit=Y\n\n[DockNode][0x0C]\nSplit=x\n";
    ImGui::LoadIniSettingsFromMemory(text);
    EXPECT_EQ(node(0x0A)->SplitAxis, -1);
    EXPECT_TRUE(node(0x0A)->StateBits & ImGuiDockNodeState_HoldsWindows);
    EXPECT_EQ(node(0x0B)->SplitAxis, 1);
    EXPECT_EQ(node(0x0C)->SplitAxis, -1);
    EXPECT_FLOAT_EQ(node(0x0A)->Size.y, 20.0f);
}

// Hostile settings: every case ends, and what it leaves is a forest with at
// most two children a node and sizes the 16-bit records hold.
TEST_F(Docking, HostileSettingsLeaveASaneForest)
{
    // In order: two nodes that are each other's parent, a node that is its own parent, three
    // children for one parent, numbers beyond the int range, zero and unreadable ids, repeated
    // ids, a cycle of three, and an entry with no id and broken values.
    const char* cases[] = {
        "[DockNode][0x01]\nParent=0x02\n\n[DockNode][0x02]\nParent=0x01\n",
        "[DockNode][0x01]\nParent=0x01\n",
        "[DockNode][0x01]\n\n[DockNode][0x02]\nParent=0x01\n\n[DockNode][0x03]\nParent=0x01\n\n[DockNode][0x04]\nParent=0x01\n",
        "[DockNode][0x01]\nSize=2147483648,2147483647\nSizeRef=-2147483649,99999999999999999999\n",
        "[DockNode][0x0]\nParent=0x0\n\n[DockNode][zz]\nSelected=0xFFFFFFFF\n",
        "[DockNode][0x01]\n\n[DockNode][0x01]\nParent=0x01\n\n[DockNode][0x02]\nParent=0x01\n\n[DockNode][0x02]\nParent=0x03\n",
        "[DockNode][0x01]\nParent=0x02\n\n[DockNode][0x02]\nParent=0x03\n\n[DockNode][0x03]\nParent=0x01\n",
        "[DockNode]\nSize=\nSize=,\nSize=1,\nParent=\nFlags=0xG\n",
    };
    for (const char* text : cases) {
        // A new context for each text keeps nodes of one case out of the next.
        ImGuiContext* c = make_context();
        ImGui::LoadIniSettingsFromMemory(text);
        for (const ImGuiStoragePair& p : c->DockContext.Nodes.Data) {
            const ImGuiDockNode* n = (const ImGuiDockNode*)p.val_p;
            int depth = 0;
            for (const ImGuiDockNode* up = n->ParentNode; up; up = up->ParentNode) {
                // Meeting the starting node again means it is part of a cycle. The depth limit
                // below ends the walk when the node merely leads into a cycle that does not
                // contain it.
                ASSERT_NE(up, n) << text;
                ASSERT_LT(++depth, 100) << text;
            }
            // The links have to agree in both directions, so a third child may not keep a parent
            // that has no slot for it.
            if (n->ParentNode)
                EXPECT_TRUE(n->ParentNode->ChildNodes[0] == n || n->ParentNode->ChildNodes[1] == n) << text;
            EXPECT_NE(n->ID, 0u);
            // Out-of-range input has to end up between 0 and 32767; 2147483648, for example, is
            // one more than an int can hold.
            EXPECT_LE(n->Size.x, 32767.0f);
            EXPECT_GE(n->Size.x, 0.0f);
            EXPECT_LE(n->SizeRef.y, 32767.0f);
            EXPECT_GE(n->SizeRef.x, 0.0f);
        }
        // Laid out, swept and written again without trouble.
        for (int f = 0; f < 3; ++f) {
            ImGui::NewFrame();
            ImGui::Begin("Host");
            // Submits the first root as a dock space. The loop stops right after the call, so the
            // storage is not walked further once DockSpace may have changed it. A text that left
            // no nodes just gives an empty host window.
            for (const ImGuiStoragePair& p : c->DockContext.Nodes.Data)
                if (((ImGuiDockNode*)p.val_p)->ParentNode == nullptr) {
                    TlnGui::DockSpace(p.key, ImVec2(200, 200));
                    break;
                }
            ImGui::End();
            ImGui::Render();
        }
        EXPECT_NE(ImGui::SaveIniSettingsToMemory(), nullptr);
        ImGui::DestroyContext(c);
    }
    ImGui::SetCurrentContext(ctx);
}

TEST_F(Docking, DropPreviewOverTheWindowUnderAMovingOne)
{
    ImGuiIO& io = ImGui::GetIO();
    // Positions are applied on first use only; setting them every frame would pull the mover back
    // from the pointer. The mover is submitted after the target, so it starts in front.
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(300, 100), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(300, 300), ImGuiCond_FirstUseEver);
        ImGui::Begin("Target");
        ImGui::End();
        ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(120, 80), ImGuiCond_FirstUseEver);
        ImGui::Begin("Mover");
        ImGui::End();
        ImGui::Render();
    };
    // The windows need to exist with their final rectangles before the pointer can hover one of
    // them.
    frame();
    frame();
    io.AddMousePosEvent(40, 18); // the mover's title bar
    // Lets the library find the hovered window before the button goes down, so that the press
    // grabs the mover.
    frame();
    io.AddMouseButtonEvent(0, true);
    frame();
    // The button is never released, so the drag is still going on at the checks. The target spans
    // (300, 100) to (600, 400), and the pointer stops 10 and 8 pixels short of its exact middle,
    // (450, 250).
    for (int i = 1; i <= 8; ++i) {
        io.AddMousePosEvent(40 + i * 50.0f, 18 + i * 28.0f); // ends at (440, 242), the target's centre
        frame();
    }
    ASSERT_NE(GImGui->MovingWindow, nullptr);
    const ImDrawList* fg = ImGui::GetForegroundDrawList();
    // Vertices are matched by their exact packed colour, so the 0.7 alpha factor must be the one
    // the preview draws with.
    const ImU32 hovered = ImGui::GetColorU32(ImGuiCol_DockingPreview, 0.7f);
    const ImU32 empty = ImGui::GetColorU32(ImGuiCol_DockingEmptyBg, 0.7f);
    int hovered_vtx = 0, empty_vtx = 0;
    for (const ImDrawVert& v : fg->VtxBuffer) {
        hovered_vtx += v.col == hovered;
        empty_vtx += v.col == empty;
    }
    // Together the two counts show that one drop area is highlighted while others are drawn in
    // their idle colour.
    EXPECT_GT(hovered_vtx, 0);
    EXPECT_GT(empty_vtx, 0);
    // No request is queued by the preview.
    EXPECT_EQ(GImGui->DockContext.Requests.Size, 0);
}

// Platform windows through recording callbacks.
std::vector<std::string> calls;
// Adds "what:id" to the list shared by the tests. The callbacks are plain function pointers, so
// the lambdas cannot capture and need a list at namespace scope; tests clear it before use.
void rec(const char* what, ImGuiViewport* vp)
{
    calls.push_back(std::string(what) + ":" + std::to_string(vp->ID));
}

TEST_F(Docking, PlatformWindowsOfSecondaryViewports)
{
    calls.clear();
    ImGuiPlatformIO& pio = ImGui::GetPlatformIO();
    pio.Platform_CreateWindow = [](ImGuiViewport* vp) { rec("create", vp); };
    pio.Renderer_CreateWindow = [](ImGuiViewport* vp) { rec("rcreate", vp); };
    pio.Platform_ShowWindow = [](ImGuiViewport* vp) { rec("show", vp); };
    pio.Platform_SetWindowTitle = [](ImGuiViewport* vp, const char* t) { calls.push_back("title:" + std::string(t)); (void)vp; };
    // Reports the position the viewport already has, so no move is seen.
    pio.Platform_GetWindowPos = [](ImGuiViewport*) { return ImVec2(50, 60); };
    // 200.2 is within half a pixel of the viewport's 200, so the first update must not record a
    // resize.
    pio.Platform_GetWindowSize = [](ImGuiViewport*) { return ImVec2(200.2f, 100); };
    pio.Renderer_SetWindowSize = [](ImGuiViewport* vp, ImVec2) { rec("rsize", vp); };
    pio.Platform_UpdateWindow = [](ImGuiViewport* vp) { rec("update", vp); };
    pio.Platform_RenderWindow = [](ImGuiViewport* vp, void*) { rec("render", vp); };
    pio.Renderer_RenderWindow = [](ImGuiViewport* vp, void*) { rec("rrender", vp); };
    pio.Platform_SwapBuffers = [](ImGuiViewport* vp, void*) { rec("swap", vp); };
    pio.Renderer_SwapBuffers = [](ImGuiViewport* vp, void*) { rec("rswap", vp); };
    pio.Renderer_DestroyWindow = [](ImGuiViewport* vp) { rec("rdestroy", vp); };
    pio.Platform_DestroyWindow = [](ImGuiViewport* vp) { rec("destroy", vp); };
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_ViewportsEnable;

    TlnGui::AddViewport(7, ImVec2(50, 60), ImVec2(200, 100), 0);
    ImGui::NewFrame();
    // Applies to the next Begin only, and places the window in viewport 7, which has to exist by
    // then.
    TlnGui::SetNextWindowViewport(7);
    ImGui::Begin("Floating");
    EXPECT_EQ(TlnGui::GetWindowViewport()->ID, 7u);
    ImGui::End();
    ImGui::Render();
    TlnGui::UpdatePlatformWindows();
    TlnGui::RenderPlatformWindowsDefault();
    // The order matters as much as the set: the platform window exists before the renderer
    // attaches to it, the title is set before the window is shown, and drawing is finished before
    // the swaps.
    const std::vector<std::string> first = {"create:7", "rcreate:7", "title:Floating", "show:7", "update:7",
                                            "render:7", "rrender:7", "swap:7", "rswap:7"};
    EXPECT_EQ(calls, first);
    EXPECT_TRUE(TlnGui::FindViewportByID(7)->PlatformWindowCreated);

    // The second frame: no new window, no title, no show; only the update.
    calls.clear();
    TlnGui::UpdatePlatformWindows();
    EXPECT_EQ(calls, std::vector<std::string>{"update:7"});

    // A platform size that differs by more than half a pixel is taken and passed on.
    pio.Platform_GetWindowSize = [](ImGuiViewport*) { return ImVec2(300, 100); };
    calls.clear();
    TlnGui::UpdatePlatformWindows();
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(calls, (std::vector<std::string>{"rsize:7", "update:7"}));
    EXPECT_FLOAT_EQ(TlnGui::FindViewportByID(7)->Size.x, 300.0f);

    // Minimised: neither updated nor rendered.
    TlnGui::FindViewportByID(7)->Flags |= ImGuiViewportFlags_IsMinimized;
    calls.clear();
    TlnGui::UpdatePlatformWindows();
    TlnGui::RenderPlatformWindowsDefault();
    EXPECT_TRUE(calls.empty());

    calls.clear();
    TlnGui::DestroyPlatformWindows();
    // Teardown is the reverse of creation: the renderer lets go before the platform window
    // disappears. The viewport itself remains and only its created mark is cleared, which is why a
    // second call does nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"rdestroy:7", "destroy:7"}));
    EXPECT_FALSE(TlnGui::FindViewportByID(7)->PlatformWindowCreated);
    calls.clear();
    TlnGui::DestroyPlatformWindows();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(TlnGui::FindViewportByPlatformHandle((void*)0x1), nullptr);
}

TEST_F(Docking, ViewportsOffMeansNoPlatformWindows)
{
    calls.clear();
    ImGui::GetPlatformIO().Platform_CreateWindow = [](ImGuiViewport* vp) { rec("create", vp); };
    // The viewport flag is not set in this test, so even an added viewport gets no window.
    TlnGui::AddViewport(9, ImVec2(0, 0), ImVec2(10, 10), 0);
    TlnGui::UpdatePlatformWindows();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(ImGui::GetMainViewport(), GImGui->Viewports[0]);
    // The main viewport counts as created although the create callback never ran for it.
    EXPECT_TRUE(ImGui::GetMainViewport()->PlatformWindowCreated);
}

} // namespace
