⟦imports⟧
pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
⟦safe_error_import⟧
