#include "ui/TitleIndex.h"

#include "platform/CanonicalText.h"

QString TitleIndex::searchForm(const QString& text) {
    return CanonicalText::composed(text);
}

bool TitleIndex::add(const ClipboardItem& clip) {
    // One pass over a long title: it is searched as it is, composed already or to be composed
    // elsewhere.
    if (clip.title.size() > composedAtOnce) {
        return !CanonicalText::isTriviallyComposed(clip.title);
    }
    QString form = searchForm(clip.title);
    if (!form.isSharedWith(clip.title) && form != clip.title) {
        forms_.insert(clip.id(), std::move(form));
    }
    return false;
}

bool TitleIndex::moveToEnd(const ClipboardItem& old, const ClipboardItem& clip) {
    const auto form = forms_.constFind(old.id());
    if (old.title.isSharedWith(clip.title)) {
        // The same title, composed already.
        if (form != forms_.constEnd() && old.id() != clip.id()) {
            forms_.insert(clip.id(), QString(*form));
            forms_.remove(old.id());
        }
        return false;
    }
    forms_.remove(old.id());
    return add(clip);
}

void TitleIndex::replace(const ClipboardItem& clip, const QString& composed) {
    if (composed == clip.title) {
        forms_.remove(clip.id());
    } else {
        forms_.insert(clip.id(), composed);
    }
}

void TitleIndex::clear() {
    // Assigning `{}` would keep the capacity.
    QHash<QUuid, QString>().swap(forms_);
}
