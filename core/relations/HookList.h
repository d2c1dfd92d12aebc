#pragma once

#include "core/editing/WriteHooks.h"

#include <memory>
#include <vector>

namespace kesto {

// Several hooks run as one, in the order they were added: the rules and relations of
// a level (automatic number, duplicate check, addition, subtraction, summation).
class HookList : public WriteHooks {
public:
    void add(std::shared_ptr<WriteHooks> hook)
    {
        if (hook)
            hooks_.push_back(std::move(hook));
    }
    bool isEmpty() const { return hooks_.empty(); }
    void beforeWrite(Database& db, Write& w) override
    {
        for (const auto& h : hooks_)
            h->beforeWrite(db, w);
    }
    void afterWrite(Database& db, const Write& w) override
    {
        for (const auto& h : hooks_)
            h->afterWrite(db, w);
    }

private:
    std::vector<std::shared_ptr<WriteHooks>> hooks_;
};

} // namespace kesto
