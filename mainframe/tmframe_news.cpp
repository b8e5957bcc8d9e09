// The main frame's news: the index it owns for the news views, and the ticker's look-up by title.
#include "info/news_index.h"
#include "mainframe/tmframe.h"

void TMFrame::CreateNewsIndex() {
    News = std::make_unique<TNewsIndex>();
    News->Load();
    SetNewsIndex(News.get());
}

void TMFrame::DestroyNewsIndex() {
    if (!News) return;
    if (GetNewsIndex() == News.get()) SetNewsIndex(nullptr);
    News.reset();
}

bool TMFrame::FindNewsByTitle(const char* title, uint32_t& newsClass, uint32_t& newsId) {
    NewsIndexRecord record{};
    if (!News || !News->FindByTitle(0, title, record)) return false;
    newsClass = record.typeWord;
    newsId = uint32_t(record.newsId);
    return true;
}
