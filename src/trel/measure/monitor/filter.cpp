#include "trel/measure/monitor/filter.h"

#include "frame/numeric.h"

namespace DALKVURO::trel {

int32_t CEMAFilter::Blend(int32_t toward, int32_t from) const
{
    return TruncateTo<int32_t>(m_alpha * static_cast<float>(toward) + (1.0F - m_alpha) * static_cast<float>(from));
}

int32_t CEMAFilter::Filter(int32_t sample)
{
    if (!m_initialised) {
        m_initialised = true;
        m_value = sample;
        return m_value;
    }
    m_value = Blend(sample, m_value);
    return m_value;
}

int32_t CSpikeEMAFilter::Filter(int32_t sample)
{
    if (!m_initialised) {
        m_initialised = true;
        m_value = sample;
        return m_value;
    }
    // Only the weight of the old value differs between a rise and a fall.
    m_value = sample > m_value ? Blend(sample, m_value) : Blend(m_value, sample);
    return m_value;
}

}  // namespace DALKVURO::trel
