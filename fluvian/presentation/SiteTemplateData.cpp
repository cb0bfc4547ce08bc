/*
 * Reads a site file's version and template into one record, stopping at the first failed open or
 * signature check, so the later fields count only when both errors are 0.
 */
#include "fluvian/presentation/ReportProgram.h"
#include "fluvian/sitedata/SiteFileStream.h"

SiteTemplateData ReadSiteTemplateData(const std::string& sitePath) {
  SiteTemplateData d;
  SiteFileStream stream(sitePath, SiteFileStream::READ);
  d.openError = stream.OpenError();
  if (d.openError != 0) return d;
  d.signatureError = stream.CheckSignature();
  if (d.signatureError != 0) return d;
  d.version = stream.ReadVersion();
  d.size = stream.TemplateSize();
  d.templateVersion = stream.ReadTemplateVersion();
  d.templateRead = stream.ReadTemplate(d.bytes);
  return d;
}
