// The display names of the model's enumerations, English and Turkish at the call site.

#include "VornKit/Localization/VornLocalizationStore.h"
#include "canvas-core/Model/CanvasBoardTheme.h"
#include "canvas-core/Model/CanvasEdge.h"
#include "canvas-core/Model/CanvasGridStyle.h"
#include "canvas-core/Model/CanvasNodeKind.h"
#include "canvas-core/Model/CanvasStencilCategory.h"
#include "canvas-core/Model/CanvasTemplateKind.h"

namespace {

// A title row that does not carry its enum value. Nothing can therefore check the order of the
// tables built from it: two swapped rows still build and show the wrong title.
struct TextPair {
    std::string_view en;
    std::string_view tr;
};

// Rows are indexed by the enum's declaration order.
template <typename E, typename Row, std::size_t N>
std::string lookup(const std::array<Row, N>& rows, E value, VornLanguage language) {
    // Compares counts only. It fires when a value is added to the enum but the table keeps its old
    // size; the order of the rows is not looked at here.
    static_assert(N == VornEnumTraits<E>::cases.size(), "one row per value");
    // The value itself is the index, with no bounds check, so it must be a declared enumerator.
    // For example, CanvasStencilCategory::ideation is 2 and reads the third row, "Mind Map &
    // Notes".
    const Row& row = rows[static_cast<std::size_t>(value)];
    return vornText(row.en, row.tr, language);
}

// Unlike TextPair, the row names its kind so that the order can be checked while building. The
// lookup reads only `en` and `tr`, which is why one template serves both row types.
struct KindName {
    CanvasNodeKind kind;
    std::string_view en;
    std::string_view tr;
};

using K = CanvasNodeKind;

// The size comes from the enum's cases, so a forgotten last row would still compile as an entry
// with empty names and kind 0, `rectangle`; the assertion below is what catches it.
constexpr std::array<KindName, VornEnumTraits<CanvasNodeKind>::cases.size()> kKindNames{{
    {K::rectangle, "Rectangle", "Dikdörtgen"},
    {K::roundedRect, "Rounded Box", "Yuvarlak Kutu"},
    {K::diamond, "Decision", "Karar (Elmas)"},
    {K::ellipse, "Ellipse", "Elips"},
    {K::cylinder, "Database", "Veritabanı"},
    {K::cloud, "Cloud Service", "Bulut Servis"},
    {K::stickyNote, "Sticky Note", "Yapışkan Not"},
    {K::text, "Text Label", "Metin"},
    {K::frame, "Group Frame", "Çerçeve / Grup"},
    {K::freehandPath, "Freehand Stroke", "Serbest Çizim"},
    {K::wireframeWindow, "App Window", "Pencere Wireframe"},
    {K::wireframeButton, "UI Button", "UI Buton"},
    {K::mindMapNode, "Mind Map Node", "Zihin Düğümü"},
}};
static_assert(rowsFollowCases<CanvasNodeKind>(kKindNames, [](const KindName& row) { return row.kind; }),
              "one name per kind, in declaration order");

// The size is written by hand here and in the tables below. When an enum grows, raise the number
// and add the row together: a raised number alone satisfies the count check and leaves an empty
// title.
constexpr std::array<TextPair, 4> kCategoryTitles{{
    {"Flowchart", "Akış Şeması"},
    {"Architecture", "Mimari"},
    {"Mind Map & Notes", "Zihin Haritası & Notlar"},
    {"Wireframe", "Tel Kafes (UI)"},
}};

constexpr std::array<TextPair, 3> kThemeTitles{{
    {"Deep Sea Glass", "Derin Deniz Camı"},
    {"Light Paper Board", "Açık Kağıt Tahta"},
    {"Technical Blueprint", "Teknik Blueprint"},
}};

constexpr std::array<TextPair, 3> kGridTitles{{
    {"Dot Grid", "Noktalı Izgara"},
    {"Line Grid", "Çizgili Izgara"},
    {"Off", "Kapalı"},
}};

constexpr std::array<TextPair, 5> kAnchorTitles{{
    {"Auto", "Otomatik"},
    {"Top", "Üst"},
    {"Right", "Sağ"},
    {"Bottom", "Alt"},
    {"Left", "Sol"},
}};

constexpr std::array<TextPair, 3> kRoutingTitles{{
    {"Straight", "Düz"},
    {"Curved", "Kavisli"},
    {"Orthogonal", "Dik Açılı"},
}};

constexpr std::array<TextPair, 4> kArrowTitles{{
    {"None", "Yok"},
    {"Arrow", "Ok"},
    {"Diamond", "Elmas"},
    {"Circle", "Daire"},
}};

// Must follow the order of CanvasTemplateKind: `userAuth` is 2 and so takes the third row.
constexpr std::array<TextPair, 5> kTemplateTitles{{
    {"Microservices Architecture", "Mikroservis Mimarisi"},
    {"Product Mind Map", "Ürün Zihin Haritası"},
    {"User Auth Flowchart", "Kullanıcı Doğrulama Akışı"},
    {"SaaS Wireframe Mockup", "SaaS Arayüz Wireframe"},
    {"Database ER Schema", "Veritabanı ER Şeması"},
}};

} // namespace

std::string localizedName(CanvasNodeKind kind, VornLanguage language) {
    return lookup(kKindNames, kind, language);
}

std::string localizedTitle(CanvasStencilCategory category, VornLanguage language) {
    return lookup(kCategoryTitles, category, language);
}

// The theme, grid and routing tables have three rows each, so naming the wrong one in these
// overloads would still pass the count check.
std::string localizedTitle(CanvasBoardTheme theme, VornLanguage language) {
    return lookup(kThemeTitles, theme, language);
}

std::string localizedTitle(CanvasGridStyle style, VornLanguage language) {
    return lookup(kGridTitles, style, language);
}

std::string localizedTitle(AnchorSide side, VornLanguage language) {
    return lookup(kAnchorTitles, side, language);
}

std::string localizedTitle(EdgeRouting routing, VornLanguage language) {
    return lookup(kRoutingTitles, routing, language);
}

std::string localizedTitle(ArrowheadKind arrow, VornLanguage language) {
    return lookup(kArrowTitles, arrow, language);
}

std::string localizedTitle(CanvasTemplateKind kind, VornLanguage language) {
    return lookup(kTemplateTitles, kind, language);
}
